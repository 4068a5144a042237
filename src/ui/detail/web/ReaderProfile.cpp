#include "ReaderProfile.h"

#include <QWebEngineCookieStore>
#include <QWebEngineSettings>

ReaderProfile::ReaderProfile(QObject *parent)
    : QWebEngineProfile(parent)
{
    setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    cookieStore()->setCookieFilter([](const QWebEngineCookieStore::FilterRequest &) { return false; });
    setUrlRequestInterceptor(&m_interceptor);
    installUrlSchemeHandler(ReaderSchemeHandler::pageScheme.toLatin1(), &m_schemes);
    installUrlSchemeHandler(ReaderSchemeHandler::partScheme.toLatin1(), &m_schemes);
    secure(settings());
}

void ReaderProfile::secure(QWebEngineSettings *settings)
{
    using S = QWebEngineSettings;
    settings->setAttribute(S::JavascriptEnabled, true);
    for (const S::WebAttribute off :
         {S::DnsPrefetchEnabled, S::HyperlinkAuditingEnabled, S::PluginsEnabled, S::PdfViewerEnabled,
          S::NavigateOnDropEnabled, S::JavascriptCanAccessClipboard, S::JavascriptCanPaste,
          S::JavascriptCanOpenWindows, S::AutoLoadIconsForPage, S::ErrorPageEnabled,
          S::LocalContentCanAccessRemoteUrls, S::LocalContentCanAccessFileUrls, S::LocalStorageEnabled,
          S::FullScreenSupportEnabled, S::ScreenCaptureEnabled})
        settings->setAttribute(off, false);
    settings->setUnknownUrlSchemePolicy(S::DisallowUnknownUrlSchemes);
}
