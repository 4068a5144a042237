#include "ReaderWebPage.h"

#include "ReaderLinkPolicy.h"
#include "ReaderProfile.h"

#include <QDesktopServices>
#include <QEvent>
#include <QWebEngineNewWindowRequest>

namespace {

// A click reaches the page's script and comes back as a message within a few event-loop turns; a
// second is far more than that and far less than a user would notice.
constexpr qint64 gestureMilliseconds = 1000;

} // namespace

ReaderWebPage::ReaderWebPage(ReaderProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_profile(profile)
    , m_opener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    ReaderProfile::secure(settings());
    m_channel.registerObject(u"reader"_qs, &m_bridge);
    setWebChannel(&m_channel);
    connect(&m_bridge, &ReaderBridge::received, this, [this](const ReaderPageMessage &message) {
        if (message.act == u"link")
            openLink(QUrl(message.text(u"url"), QUrl::StrictMode));
        else
            emit pageMessage(message);
    });
    connect(this, &QWebEnginePage::newWindowRequested, this, &ReaderWebPage::onNewWindow);
}

void ReaderWebPage::showPage(const QString &html)
{
    setUrl(m_profile->schemes().setPage(html));
}

void ReaderWebPage::watchInput(QObject *target)
{
    target->installEventFilter(this);
}

bool ReaderWebPage::eventFilter(QObject *watched, QEvent *event)
{
    // Synthesised input (QTest, accessibility) arrives as these same events; a page's script cannot
    // create them.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress)
        m_gesture.start();
    return QWebEnginePage::eventFilter(watched, event);
}

void ReaderWebPage::openLink(const QUrl &url)
{
    if (!m_gesture.isValid() || m_gesture.elapsed() > gestureMilliseconds)
        return;
    m_gesture.invalidate();
    switch (ReaderLinkPolicy::decide(url)) {
    case ReaderLinkPolicy::Decision::never:
        return;
    case ReaderLinkPolicy::Decision::ask:
        if (!m_asker || !m_asker(url))
            return;
        break;
    case ReaderLinkPolicy::Decision::open:
        break;
    }
    if (m_opener)
        m_opener(url);
}

bool ReaderWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeLinkClicked) {
        openLink(url);
        return false;
    }
    if (isMainFrame)
        return ReaderSchemeHandler::isPage(url);
    return url == QUrl(u"about:srcdoc"_qs) || url == QUrl(u"about:blank"_qs);
}

void ReaderWebPage::onNewWindow(QWebEngineNewWindowRequest &request)
{
    // Never opened in a view of ours: createWindow's default gives the page no window.
    if (request.isUserInitiated())
        openLink(request.requestedUrl());
}
