#pragma once

#include "SnapshotOptions.h"
#include "WindowOpening.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <memory>

class MailStore;
class MainWindowModel;
class MenuBarModel;
class NotchModel;
class SettingsWindow;
class SnapshotScheduler;

// Shows the one scene a snapshot plan asks for (settings window, menu-bar content, notch alert or
// main window), lets it settle for the scene's fixed time, chooses what is pictured and hands it
// to the capture. The process ends from here: with the capture's status, or with status 2 when the
// settings scene or the picture menu has no drop-down to picture. Main thread only.
class SnapshotScenes : public QObject {
    Q_OBJECT

public:
    // Settling times, in seconds from the step that schedules them.
    static constexpr double settingsSettle = 1.0;
    static constexpr double menuBarSettle = 1.2;
    static constexpr double notchSettle = 0.8;
    static constexpr double lookInterval = 0.5;
    // Looks after the first one before the scene makes its own main window.
    static constexpr int extraLooks = 4;
    static constexpr double sidebarDelay = 0.8;
    static constexpr double mainWindowSettle = 2.5;
    // The settling time after the translation.
    static constexpr double translatedSettle = 0.5;
    static constexpr QSizeF notchSize{520, 210};
    static constexpr double menuBarWidth = 320;

    // What the scenes do outside themselves; the application's defaults come from `forProcess`.
    struct Services {
        SnapshotScheduler *scheduler = nullptr;
        // A line for standard error, without its line feed.
        std::function<void(const QByteArray &)> errorLine;
        // Ends the process.
        std::function<void(int)> exit;
        // Makes and shows the main window when none was found.
        std::function<QQuickWindow *()> makeMainWindow;
        // Pictures `item`, or the whole `window` when `item` is null, and reports the status.
        std::function<void(QQuickItem *item, QQuickWindow *window, const QString &path, std::function<void(int)> done)>
            capture;
    };
    // The main window it makes opens on `opening`.
    static Services forProcess(MailStore &store, WindowOpening opening = {});

    SnapshotScenes(MailStore &store, SnapshotOptions options, Services services, QObject *parent = nullptr);
    ~SnapshotScenes() override;

    // Starts the plan's scene; the main-window scene first writes "snapshot: start".
    void start();

    // The window a scene made (settings, menu bar, notch), for the tests.
    QQuickWindow *sceneWindow() const;

    // The first top-level window named "main", else the first titled "Wrenfield".
    static QQuickWindow *findMainWindow();

    // The console mode: reads the process's arguments, stages the store and `opening`, and starts the
    // scene.
    static void run(WindowOpening &opening);
    // Sets the process's clock to 12:30 today, after the sample mailbox's last mail of the day, so
    // that pictures taken at any hour agree.
    static void pinTimeOfDay();

private:
    void startSettings();
    void startMenuBar();
    void startNotch();
    // Shows the scene's window and captures it `settle` seconds after its first frame.
    void showAndCapture(double settle);
    void waitForWindow(int tries);
    void withMainWindow(QQuickWindow *window);
    void pictureMainWindow(QQuickWindow *window);
    // The main window, or the capture's failure when it has gone meanwhile.
    void pictureOrNothing(QQuickWindow *window);
    // Once the reader's page is drawn, translates the focused message and then pictures the window.
    void translateThenPicture(QQuickWindow *window);
    void translateShown(QQuickWindow *window, MainWindowModel *shell);
    // Opens the picture menu of the rail's first account tile, as its context click does.
    void openPhotoMenu(QQuickWindow *window);
    // Opens the context menu of the list's selected row (else its top row), as a secondary click does.
    void openRowMenu(QQuickWindow *window);
    // Opens the menu tree from the window's menu button, then the page of the menu it names.
    void openAppMenu(QQuickWindow *window);
    // Activates the window and presses Tab into it as --tabs asks.
    void pressTabs(QQuickWindow *window);
    // The open drop-down's panel, pictured; status 2 without one.
    // Looks again `looks` times, `lookInterval` apart, while no drop-down is open.
    void captureDropdown(int looks = 0);
    void capture(QQuickItem *item, QQuickWindow *window);
    // The visible top-level window of that object name (a sheet, the source window); null without one.
    static QQuickWindow *shownWindow(QStringView name);

    MailStore &m_store;
    const SnapshotOptions m_options;
    Services m_services;
    QQmlEngine m_engine;
    // The notch scene's own alert, outliving its window.
    std::unique_ptr<NotchModel> m_notchModel;
    // The menu-bar scene's rows, outliving its window.
    std::unique_ptr<MenuBarModel> m_menuBarModel;
    std::unique_ptr<QQuickWindow> m_sceneWindow;
    std::unique_ptr<SettingsWindow> m_settings;
    // The add-account sheet has had its Tab presses.
    bool m_sheetTabbed = false;
};
