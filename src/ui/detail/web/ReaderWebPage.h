#pragma once

#include "ReaderBridge.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>

#include <functional>

class ReaderProfile;
class QWebEngineNewWindowRequest;

// The reader's page: loads a built page through the reader's scheme, carries the bridge, and decides
// every navigation. The top frame never leaves the page and mail frames show only their srcdoc; a link
// (a click, a "link" message or a new-window request) is opened by `ReaderLinkPolicy` only right after a
// real press or key in the view, once per gesture, so a posted message or a script cannot open anything.
class ReaderWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    using Opener = std::function<void(const QUrl &)>;
    // Asked with the full address before an application's own scheme opens; true opens it.
    using Asker = std::function<bool(const QUrl &)>;

    explicit ReaderWebPage(ReaderProfile *profile, QObject *parent = nullptr);

    void showPage(const QString &html);

    // Where a user's input reaches the view: the widget's focus proxy or the Quick item.
    void watchInput(QObject *target);
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    void setAsker(Asker asker) { m_asker = std::move(asker); }

signals:
    // Every checked page message except "link", which the page handles itself.
    void pageMessage(const ReaderPageMessage &message);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openLink(const QUrl &url);
    void onNewWindow(QWebEngineNewWindowRequest &request);

    ReaderProfile *m_profile;
    ReaderBridge m_bridge;
    QWebChannel m_channel;
    Opener m_opener;
    Asker m_asker;
    // Since the last press or key not yet spent on a link.
    QElapsedTimer m_gesture;
};
