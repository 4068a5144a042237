#include "ReaderNavigation.h"

#include "ReaderLinkPolicy.h"
#include "ReaderSchemeHandler.h"

#include <QDesktopServices>
#include <QEvent>

namespace {

// A click reaches the page's script and comes back as a message within a few event-loop turns; a
// second is far more than that and far less than a user would notice.
constexpr qint64 gestureMilliseconds = 1000;

} // namespace

ReaderNavigation::ReaderNavigation(QObject *parent)
    : QObject(parent)
    , m_opener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
}

void ReaderNavigation::watchInput(QObject *target)
{
    target->installEventFilter(this);
}

bool ReaderNavigation::eventFilter(QObject *watched, QEvent *event)
{
    // Synthesised input (QTest, accessibility) arrives as these same events; a page's script cannot
    // create them.
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress)
        noteGesture();
    return QObject::eventFilter(watched, event);
}

bool ReaderNavigation::allows(const QUrl &url, bool linkClicked, bool isMainFrame)
{
    if (linkClicked) {
        openLink(url);
        return false;
    }
    if (isMainFrame)
        return ReaderSchemeHandler::isPage(url);
    return url == QUrl(u"about:srcdoc"_qs) || url == QUrl(u"about:blank"_qs);
}

void ReaderNavigation::newWindow(const QUrl &url, bool userInitiated)
{
    if (userInitiated)
        openLink(url);
}

void ReaderNavigation::openLink(const QUrl &url)
{
    if (!m_gesture.isValid() || m_gesture.elapsed() > gestureMilliseconds)
        return;
    m_gesture.invalidate();
    switch (ReaderLinkPolicy::decide(url)) {
    case ReaderLinkPolicy::Decision::never:
        return;
    case ReaderLinkPolicy::Decision::ask:
        if (m_asker) {
            m_asked = url;
            m_asker(url);
        }
        return;
    case ReaderLinkPolicy::Decision::open:
        if (m_opener)
            m_opener(url);
        return;
    }
}

void ReaderNavigation::confirm(const QUrl &url)
{
    if (url.isEmpty() || url != m_asked)
        return;
    m_asked.clear();
    if (m_opener)
        m_opener(url);
}
