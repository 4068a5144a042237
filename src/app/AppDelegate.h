#pragma once

#include "ConsoleModes.h"
#include "DesktopAlerts.h"
#include "DockBadge.h"
#include "LocalOnlyNetworkFactory.h"
#include "MenuBarExtra.h"
#include "NotchPanels.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

#include <functional>
#include <memory>

class ComposerRecovery;
class ComposerWindowHost;
class ReaderProfile;
class ReaderWarmup;
class MailStore;
class MainWindowModel;
class SettingsWindow;

// The moments around the application's life that no window expresses: the launch sequence (hitch
// monitor, appearance, icon, console switches), the main window "main" and bringing it back, and
// quitting (the open composers' questions first, then the store saved and its writes drained).
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // `harnesses` are the console modes built into the executable.
    AppDelegate(MailStore &store, QList<ConsoleMode> harnesses, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Runs the launch sequence; a console switch may end the process inside it.
    void didFinishLaunching();

    // The main window, made on first use and shown; shown again and raised when it exists.
    QQuickWindow *showMainWindow();
    QQuickWindow *mainWindow() const { return m_window; }
    MainWindowModel *mainWindowModel() const { return m_model.get(); }
    // The one settings window, made on first use; shown, raised and activated on every call.
    QQuickWindow *showSettingsWindow();
    ComposerWindowHost &composerWindows() const { return *m_composers; }

    // A question asked before quitting (an open composer's unsaved draft). It answers through the
    // function it is given, at once or later (a sheet waits for the user); false cancels the quit.
    using QuitQuestion = std::function<void(std::function<void(bool)>)>;
    // `remind` brings a question that is waiting back before the user.
    void addQuitQuestion(QObject *owner, QuitQuestion question, std::function<void()> remind = {});
    // Asks every question in turn, the next after each answer, and quits when none cancelled;
    // `settled` learns whether the quit went ahead. A request while one is asking brings the waiting
    // question forward again.
    void requestQuit(std::function<void(bool)> settled = {});
    // The desktop session is ending (logout, shutdown): every open composer with content is saved to
    // Drafts without a question, its private copy written first. `done` runs once the saves ended, or
    // after `sessionEndSeconds` when a server is slow; the copies cover what did not reach Drafts.
    void saveOpenComposers(std::function<void()> done = {});
    // SIGTERM: saves the open composers, then quits.
    void endSession();
    // Opens the messages a crash or a killed session left in private copies.
    void reopenUnsentMessages();

    // The main window's QML, for the tests that load it with a store of their own.
    static QUrl mainWindowUrl();

private:
    void willTerminate();

    void showBadge();
    struct Question {
        QPointer<QObject> owner;
        QuitQuestion ask;
        std::function<void()> remind;
    };
    void askQuitQuestion(QList<Question> left, std::function<void(bool)> settled);

    MailStore &m_store;
    const QList<ConsoleMode> m_harnesses;
    // Chosen by a console mode that pictures the main window, before the window is made.
    WindowOpening m_opening;
    // The engine does not own its factory: it outlives the engine.
    LocalOnlyNetworkFactory m_network;
    QQmlEngine m_engine;
    DockBadge m_badge{QDBusConnection::sessionBus()};
    std::shared_ptr<DesktopAlerts> m_alerts;
    // The sign-in code alert's panels, made in this delegate's engine.
    std::unique_ptr<NotchPanels> m_notch;
    // The tray icon and its popup; never in a test mode.
    std::unique_ptr<MenuBarExtra> m_menuBar;
    std::unique_ptr<MainWindowModel> m_model;
    // A window per open composer, made in this delegate's engine.
    std::unique_ptr<ComposerWindowHost> m_composers;
    std::unique_ptr<ComposerRecovery> m_recovery;
    // The reader's start-up paid once after launch (never in a test mode), on a profile of its own.
    std::unique_ptr<ReaderProfile> m_warmProfile;
    std::unique_ptr<ReaderWarmup> m_warmup;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<SettingsWindow> m_settings;
    QList<Question> m_questions;
    bool m_quitAsking = false;
    // The question waiting for its answer while quitting.
    Question m_asking;
};
