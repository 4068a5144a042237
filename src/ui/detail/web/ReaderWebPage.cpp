/*
 * A QWebEnginePage for a widget view that secures its settings through ReaderProfile and exposes
 * ReaderBridge to page scripts over a web channel as "reader". Link messages, new-window requests
 * and navigation checks all go to ReaderNavigation, and other bridge messages are re-emitted as
 * pageMessage. showPage has the profile's schemes serve the html and loads the URL they return.
 */
#include "ReaderWebPage.h"

#include "ReaderProfile.h"

#include <QPointer>
#include <QWebEngineNewWindowRequest>

ReaderWebPage::ReaderWebPage(ReaderProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_profile(profile)
{
    ReaderProfile::secure(settings());
    m_channel.registerObject(u"reader"_qs, &m_bridge);
    setWebChannel(&m_channel);
    connect(&m_bridge, &ReaderBridge::received, this, [this](const ReaderPageMessage &message) {
        // A link's URL is parsed in strict mode before ReaderNavigation decides what to do with
        // it.
        if (message.act == u"link")
            m_navigation.openLink(QUrl(message.text(u"url"), QUrl::StrictMode));
        else
            emit pageMessage(message);
    });
    // Never opened in a view of ours: createWindow's default gives the page no window.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        m_navigation.newWindow(request.requestedUrl(), request.isUserInitiated());
    });
}

void ReaderWebPage::showPage(const QString &html)
{
    setUrl(m_profile->schemes().setPage(html));
}

bool ReaderWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    return m_navigation.allows(url, type == NavigationTypeLinkClicked, isMainFrame);
}

ReaderController::Runner ReaderWebPage::runner()
{
    // The runner holds the page weakly; once the page is destroyed, a script is not run and its
    // callback gets an empty QVariant.
    return [page = QPointer(this)](const QString &script, std::function<void(const QVariant &)> done) {
        if (!page) {
            if (done)
                done(QVariant());
            return;
        }
        if (done)
            page->runJavaScript(script, done);
        else
            page->runJavaScript(script);
    };
}
