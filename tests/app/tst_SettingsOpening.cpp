#include "AppDelegate.h"
#include "KitFonts.h"
#include "MailStore.h"
#include "MainWindowModel.h"
#include "QmlWarnings.h"
#include "SettingsController.h"
#include "SettingsOpener.h"
#include "SettingsWindow.h"
#include "SidebarModel.h"
#include "ViewDriver.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SidebarPlugin)
Q_IMPORT_QML_PLUGIN(Wren_RailPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SetupPlugin)
Q_IMPORT_QML_PLUGIN(Wren_TourPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Wren_MenusPlugin)
Q_IMPORT_QML_PLUGIN(Wren_CardPlugin)
Q_IMPORT_QML_PLUGIN(Wren_AppPlugin)

namespace {

// The item under `root` whose tooltip text is `help`, depth first.
QQuickItem *withHelp(QQuickItem *root, const QString &help)
{
    if (root->isVisible() && root->property("help").toString() == help)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = withHelp(child, help))
            return found;
    }
    return nullptr;
}

} // namespace

// The ways to the one settings window through the application: the opener the commands and panels
// call, the sidebars' Settings buttons, a click in the main window and Ctrl+, there; a pane asked for
// while the window is open.
class tst_SettingsOpening : public QObject {
    Q_OBJECT

    QmlWarnings m_warnings;
    QTemporaryDir m_root;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<AppDelegate> m_delegate;

    static QList<QQuickWindow *> settingsWindows()
    {
        QList<QQuickWindow *> found;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->objectName() == u"settings" && window->isVisible())
                found.append(qobject_cast<QQuickWindow *>(window));
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::watch();
        KitFonts::install();
    }
    void init()
    {
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs);
        // The window as it is after the first-run tour, which would take the clicks and keys.
        m_store->changeSettings([](AppSettings &s) {
            s.appearance = AppearanceMode::light;
            s.finishedOnboarding = true;
        });
        m_delegate = std::make_unique<AppDelegate>(*m_store, QList<ConsoleMode>{});
    }
    void cleanup()
    {
        m_delegate.reset();
        m_store.reset();
        QVERIFY_NO_QML_WARNINGS();
    }

    // Each way shows the one window, and raises it when it exists.
    void oneWindow_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("opener") << 0;
        QTest::newRow("docked sidebar") << 1;
        QTest::newRow("floating sidebar") << 2;
    }
    void oneWindow()
    {
        QFETCH(int, way);
        QVERIFY(m_delegate->showMainWindow());
        const auto open = [&] {
            if (way == 0)
                QVERIFY(SettingsOpener::open());
            else if (way == 1)
                emit m_delegate->mainWindowModel()->sidebarModel()->settingsRequested();
            else
                emit m_delegate->mainWindowModel()->floatingSidebarModel()->settingsRequested();
        };
        open();
        QCOMPARE(settingsWindows().size(), 1);
        QQuickWindow *first = settingsWindows().constFirst();
        QCOMPARE(first->size(), SettingsWindow::size);
        first->close();
        QVERIFY(settingsWindows().isEmpty());
        open();
        QCOMPARE(settingsWindows(), QList{first});
        // Opened again while open: still the one window, made active.
        m_delegate->mainWindow()->requestActivate();
        open();
        QCOMPARE(settingsWindows(), QList{first});
        QTRY_COMPARE(QGuiApplication::focusWindow(), first);
    }

    // In the main window: the sidebar footer's Settings button and Ctrl+, open it; a pane request
    // while it is open switches the pane.
    void fromTheMainWindow()
    {
        QQuickWindow *main = m_delegate->showMainWindow();
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowActive(main));
        QQuickItem *button = withHelp(main->contentItem(), u"Settings (Ctrl+,)"_qs);
        QVERIFY(button);
        ViewDriver::click(*button);
        QTRY_COMPARE(settingsWindows().size(), 1);
        QQuickWindow *settings = settingsWindows().constFirst();
        settings->close();
        main->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_COMPARE(settingsWindows(), QList{settings});
        QQuickItem *title = ViewDriver::item(*settings, u"paneTitle");
        QVERIFY(title);
        m_store->windowState().setRequestedSettingsPane(u"Signatures"_qs);
        QTRY_COMPARE(title->property("text").toString(), u"Signatures"_qs);
        QTRY_COMPARE(m_store->windowState().requestedSettingsPane(), std::nullopt);
    }
};

QTEST_MAIN(tst_SettingsOpening)
#include "tst_SettingsOpening.moc"
