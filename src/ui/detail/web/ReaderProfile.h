#pragma once

#include "ReaderRequestInterceptor.h"
#include "ReaderSchemeHandler.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

class QWebEngineSettings;

// The reader's browser profile: off the record (nothing a page stores outlives the process), memory cache
// only, every cookie refused, the request filter and the reader's schemes installed. `secure` sets what a
// reader view's own settings must say: scripts for the page's own script only (mail frames run none
// through their sandbox), and no DNS prefetch, hyperlink auditing, plugins, PDF viewer, navigation on
// drop, clipboard access, window opening, icons or error pages.
class ReaderProfile : public QWebEngineProfile
{
    Q_OBJECT

public:
    explicit ReaderProfile(QObject *parent = nullptr);

    ReaderRequestInterceptor &interceptor() { return m_interceptor; }
    ReaderSchemeHandler &schemes() { return m_schemes; }

    // DNS prefetch in particular resolves host names past the request filter, and is a per-view setting.
    static void secure(QWebEngineSettings *settings);
    // The same for a Qt Quick view's settings object, by its property names; false when one is missing.
    static bool secure(QObject *quickSettings);

    // What every reader profile gets, for a widget page's profile and a Qt Quick view's alike (their
    // classes share these names but no base).
    template <class Profile>
    static void setUp(Profile &profile, ReaderRequestInterceptor &interceptor, ReaderSchemeHandler &schemes)
    {
        profile.setHttpCacheType(Profile::MemoryHttpCache);
        profile.setPersistentCookiesPolicy(Profile::NoPersistentCookies);
        profile.cookieStore()->setCookieFilter([](const QWebEngineCookieStore::FilterRequest &) { return false; });
        profile.setUrlRequestInterceptor(&interceptor);
        profile.installUrlSchemeHandler(ReaderSchemeHandler::pageScheme.toLatin1(), &schemes);
        profile.installUrlSchemeHandler(ReaderSchemeHandler::partScheme.toLatin1(), &schemes);
    }

private:
    ReaderRequestInterceptor m_interceptor;
    ReaderSchemeHandler m_schemes;
};
