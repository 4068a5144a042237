#include "AppDelegate.h"
#include "AppPreferences.h"
#include "ComposerRegistry.h"
#include "ConsoleModes.h"
#include "MailStore.h"
#include "QuitSignals.h"
#include "SingleInstance.h"
#include "SyncEngine.h"
#include "TestModes.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SidebarPlugin)
Q_IMPORT_QML_PLUGIN(Wren_RailPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SetupPlugin)
Q_IMPORT_QML_PLUGIN(Wren_CardPlugin)
Q_IMPORT_QML_PLUGIN(Wren_AppPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Wrenfield"_qs);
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
    store.setAccountTester(&SyncEngine::testAccount);
    store.setComposerWindows(ComposerRegistry::shared());
    AppDelegate delegate(store, ConsoleModes::harnesses());
    QObject::connect(&instance, &SingleInstance::activationRequested, &delegate, &AppDelegate::showMainWindow);
    QuitSignals quitSignals([] { QCoreApplication::quit(); });

    delegate.didFinishLaunching();
    if (!delegate.showMainWindow())
        return 1;
    return app.exec();
}
