#include "AppDelegate.h"
#include "AppPreferences.h"
#include "ComposerRegistry.h"
#include "ConsoleModes.h"
#include "MailStore.h"
#include "QuitSignals.h"
#include "ReaderSchemeHandler.h"
#include "SingleInstance.h"
#include "SyncEngine.h"
#include "TestModes.h"

#include <QApplication>
#include <QSessionManager>
#include <QtWebEngineQuick>

#include <cstdio>
#include <unistd.h>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SidebarPlugin)
Q_IMPORT_QML_PLUGIN(Wren_RailPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SetupPlugin)
Q_IMPORT_QML_PLUGIN(Wren_TourPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Wren_MenusPlugin)
Q_IMPORT_QML_PLUGIN(Wren_ComposePlugin)
Q_IMPORT_QML_PLUGIN(Wren_CardPlugin)
Q_IMPORT_QML_PLUGIN(Wren_AppPlugin)

int main(int argc, char *argv[])
{
    // Chromium refuses to start as root with its sandbox on; a test run as root (as CI runs them) and
    // the icon set, which shows no mail, go without it. Mail frames still run no script. The modes are
    // known again from Qt's own list below.
    QStringList early;
    for (int i = 0; i < argc; ++i)
        early.append(QString::fromLocal8Bit(argv[i]));
    TestModes::setArguments(early);
    if ((TestModes::any() || early.contains(u"--make-iconset"_qs)) && ::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Otherwise the engine's own refusal would end the program with a line of Chromium's log. The
    // sandbox stays on unless the user turns it off.
    const bool sandboxOff = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
                            || qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
    if (::geteuid() == 0 && !sandboxOff) {
        std::fputs("wrenfield: the reader's web engine does not run as root with its sandbox on; start Wrenfield "
                   "as a normal user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to run it without the sandbox\n",
                   stderr);
        return 1;
    }
    // The web engine reads its scheme table once, and must start before the application object.
    ReaderSchemeHandler::registerSchemes();
    QtWebEngineQuick::initialize();
    // A widgets application: the tray icon's fallback on desktops without a tray service is a widget.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Wrenfield"_qs);
    QCoreApplication::setApplicationVersion(QStringLiteral(WRENFIELD_VERSION));
    QGuiApplication::setDesktopFileName(u"wrenfield"_qs);
    // Closing the main window leaves the application running; the next start brings it back.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The flags are fixed before anything reads them: the data root depends on them.
    TestModes::setArguments(QCoreApplication::arguments());

    // A console mode runs beside a window the user already has open; only a plain start hands over.
    const bool plainStart = !TestModes::any() && !TestModes::hasArgument(u"--make-iconset");
    SingleInstance instance(QDBusConnection::sessionBus());
    if (plainStart && instance.claim() == SingleInstance::Claim::handedOver)
        return 0;

    AppPreferences::willFinishLaunching(TestModes::any());
    MailStore &store = MailStore::shared();
    store.setEngineFactory(&SyncEngine::make);
    store.accountDirectory().setTester(&SyncEngine::testAccount);
    store.setComposerWindows(ComposerRegistry::shared());
    AppDelegate delegate(store, ConsoleModes::harnesses());
    QObject::connect(&instance, &SingleInstance::activationRequested, &delegate, &AppDelegate::showMainWindow);
    // Logout and shutdown: what is being written goes to Drafts without a question.
    QuitSignals quitSignals([&delegate] { delegate.endSession(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
                     [&delegate](QSessionManager &) { delegate.saveOpenComposers(); });

    delegate.didFinishLaunching();
    if (!delegate.showMainWindow())
        return 1;
    if (plainStart)
        delegate.reopenUnsentMessages();
    return app.exec();
}
