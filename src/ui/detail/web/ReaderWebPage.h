#pragma once

#include "ReaderBridge.h"
#include "ReaderController.h"
#include "ReaderNavigation.h"

#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>

class ReaderProfile;
class QWebEngineNewWindowRequest;

// The reader's page for a widget view: loads a built page through the reader's scheme, carries the
// bridge, and leaves every navigation to `ReaderNavigation`.
class ReaderWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit ReaderWebPage(ReaderProfile *profile, QObject *parent = nullptr);

    void showPage(const QString &html);

    // Where a user's input reaches the view (the widget's focus proxy), and what links do.
    ReaderNavigation &navigation() { return m_navigation; }
    // Runs scripts on this page for a controller while the page lives.
    ReaderController::Runner runner();

signals:
    // Every checked page message except "link", which the page handles itself.
    void pageMessage(const ReaderPageMessage &message);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    ReaderProfile *m_profile;
    ReaderBridge m_bridge;
    QWebChannel m_channel;
    ReaderNavigation m_navigation;
};
