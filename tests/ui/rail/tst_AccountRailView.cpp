/*
 * Drives the account rail and the workspace menu through a real offscreen window loaded from
 * inline QML, as a user would. Each test gets a fresh store in its own folder under one temporary
 * directory, plus the sidebar, rail and workspace models built over it. show builds the window
 * from those models in light or dark, and cleanup tears it all down. Clicks go by object name
 * through the driver helpers, and results are read back from the store and the models. The picture
 * test also checks two pixel colours and writes the grabbed image into the build folder.
 */
#include "AccountRailModel.h"
#include "Dropdown.h"
#include "KitFonts.h"
#include "Looks.h"
#include "MailStore.h"
#include "Palette.h"
#include "SidebarModel.h"
#include "ViewDriver.h"
#include "ViewGrab.h"
#include "WorkspaceMenuModel.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Links the three static QML plugins so the imports in the inline QML below resolve.
Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SidebarPlugin)
Q_IMPORT_QML_PLUGIN(Wren_RailPlugin)

// The account rail and the workspace switch driven as a user would, offscreen on the sample
// mailbox: tiles focus an account or return to all inboxes, the workspace menu picks, creates and
// deletes, and pictures of the rail in light and dark land in the build folder.
class tst_AccountRailView : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    // The models are built from the store in init and reset before it in cleanup.
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<SidebarModel> m_sidebar;
    std::unique_ptr<AccountRailModel> m_rail;
    std::unique_ptr<WorkspaceMenuModel> m_workspaces;
    QQmlEngine m_engine;
    // Owns the window made by show; it goes first in cleanup, as its QML holds the models as
    // properties.
    std::unique_ptr<QQuickWindow> m_window;

    void show(bool dark)
    {
        // The models go in as required properties, and dark picks the Kit palette for the frame,
        // the rail and the menu alike.
        m_window = ViewDriver::show(m_engine, QByteArrayLiteral(R"(
            import QtQuick
            import Wren.Kit
            import Wren.Sidebar
            import Wren.Rail
            Window {
                id: window
                required property AccountRailModel rail
                required property SidebarModel sidebar
                required property WorkspaceMenuModel workspaces
                property bool dark: false
                width: 340; height: 800
                color: (dark ? Kit.dark : Kit.light).frame
                AppRail { width: 76; height: window.height; rail: window.rail; sidebar: window.sidebar; pal: window.dark ? Kit.dark : Kit.light }
                WorkspaceMenu { x: 120; y: 11; workspaces: window.workspaces; pal: window.dark ? Kit.dark : Kit.light }
            })"),
                                       {{u"rail"_qs, QVariant::fromValue(m_rail.get())},
                                        {u"sidebar"_qs, QVariant::fromValue(m_sidebar.get())},
                                        {u"workspaces"_qs, QVariant::fromValue(m_workspaces.get())},
                                        {u"dark"_qs, dark}});
        QVERIFY(m_window);
    }

private slots:
    void initTestCase()
    {
        KitFonts::install();
        m_engine.addImportPath(u"qrc:/"_qs);
        // Gives the shared dropdown the test's engine, so the menus it opens load in the same
        // engine as the window.
        Dropdown::shared().setEngine(&m_engine);
    }

    void init()
    {
        // A random suffix gives each test its own store folder under the one temporary directory.
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root-"_qs + QString::number(QRandomGenerator::global()->generate()));
        QVERIFY(m_store->accounts().size() >= 2); // the sample mailbox
        m_sidebar = std::make_unique<SidebarModel>(*m_store, true);
        m_rail = std::make_unique<AccountRailModel>(*m_store);
        m_workspaces = std::make_unique<WorkspaceMenuModel>(*m_store);
    }

    void cleanup()
    {
        // Closes any open dropdown first, so no menu stays open into the next test.
        Dropdown::shared().close(false);
        m_window.reset();
        m_workspaces.reset();
        m_rail.reset();
        m_sidebar.reset();
        m_store.reset();
    }

    void tilesFocus()
    {
        show(false);
        // Tiles are found by the object name "tile:" followed by the row key.
        const QString second = m_store->sidebarAccounts().at(1).id;
        QVERIFY(ViewDriver::click(*m_window, QString(u"tile:app:account:"_qs + second)));
        QCOMPARE(m_store->listScope().focusedAccountID(), second);
        QQuickItem *pill = ViewDriver::item(*m_window, u"selectionPill");
        QVERIFY(pill);
        QVERIFY(ViewDriver::click(*m_window, u"tile:app:tool:notes"));
        QCOMPARE(m_store->rail(), RailSection::notes);
        QVERIFY(ViewDriver::click(*m_window, u"tile:app:allInboxes"));
        QCOMPARE(m_store->listScope().focusedAccountID(), std::nullopt);
        QCOMPARE(m_store->rail(), RailSection::mail);
        QVERIFY(ViewDriver::click(*m_window, u"tile:app:addAccount"));
        QVERIFY(m_store->windowState().showAddAccount());
        // The activity and collapse buttons sit on the rail too: one sets a window-state flag, the
        // other switches the sidebar to icons only.
        QVERIFY(ViewDriver::click(*m_window, u"accountRailActivity"));
        QVERIFY(m_store->windowState().showActivity());
        QVERIFY(ViewDriver::click(*m_window, u"accountRailCollapse"));
        QCOMPARE(m_store->sidebarMode(), MailStore::SidebarMode::icons);
    }

    void workspaceMenu()
    {
        show(false);
        const QString first = m_store->accounts().first().id;
        // Kept to show that saving appends after the existing workspaces and that deleting
        // restores exactly this list.
        const QList<Workspace> before = m_store->workspaces();
        QVERIFY(ViewDriver::click(*m_window, u"workspaceMenu"));
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::choose(u"New Workspace…"));
        QTRY_VERIFY(m_workspaces->editor());
        QTRY_VERIFY(ViewDriver::shownWindow(u"workspaceEditor"));
        QQuickWindow *sheet = ViewDriver::shownWindow(u"workspaceEditor");
        // The editor opens as its own window, so keys and clicks go to that window once it is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QQuickItem *name = ViewGrab::named(sheet->contentItem(), u"workspaceName"_qs);
        QVERIFY(name);
        name->forceActiveFocus();
        // Keys are typed one by one into the focused name field, and the editor model then holds
        // the name Home.
        for (char key : {'H', 'o', 'm', 'e'})
            QTest::keyClick(sheet, key);
        QCOMPARE(m_workspaces->editor()->name(), u"Home"_qs);
        QQuickItem *include = ViewGrab::named(sheet->contentItem(), u"include:"_qs + first);
        QVERIFY(include);
        // Clicks near the left edge of the first account's include row, at half its height.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, include->mapToScene({5, include->height() / 2}).toPoint());
        QQuickItem *purple = ViewGrab::named(sheet->contentItem(), u"tint:3"_qs);
        // The swatch named tint:3 is expected to give purple, as checked after Save.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, purple->mapToScene({10, 10}).toPoint());
        QQuickItem *save = ViewGrab::named(sheet->contentItem(), u"workspaceSave"_qs);
        ViewDriver::click(*save);
        QCOMPARE(m_store->workspaces().size(), before.size() + 1);
        // The old workspaces keep their order, and the new one comes last.
        QCOMPARE(m_store->workspaces().mid(0, before.size()), before);
        const Workspace home = m_store->workspaces().last();
        QCOMPARE(home.name, u"Home"_qs);
        QCOMPARE(home.tint, WorkspaceTint::purple);
        QCOMPARE(home.accountIDs, QList<QString>{first});
        QTRY_COMPARE(m_workspaces->editor(), nullptr);
        // Saving does not choose it.
        QCOMPARE(m_store->listScope().workspaceID(), std::nullopt);

        QVERIFY(ViewDriver::click(*m_window, u"workspaceMenu"));
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::choose(u"Home"));
        QTRY_COMPARE(m_store->listScope().workspaceID(), std::optional<QString>(home.id));
        // Choosing Home narrows the sidebar to the one account it holds, and the tile of the
        // second stored account goes away.
        QCOMPARE(m_store->sidebarAccounts().size(), 1);
        QTRY_VERIFY(!ViewDriver::item(*m_window, QString(u"tile:app:account:"_qs + m_store->accounts().at(1).id)));

        QVERIFY(ViewDriver::click(*m_window, u"workspaceMenu"));
        QTRY_VERIFY(ViewDriver::menuShown());
        QVERIFY(ViewDriver::choose(u"Delete “Home”"));
        // Deleting the chosen workspace restores the list from before and returns to all accounts.
        QTRY_COMPARE(m_store->workspaces(), before);
        QCOMPARE(m_store->listScope().workspaceID(), std::nullopt);
    }

    void pictures_data()
    {
        // Supplies the bool column named dark that the test fetches.
        addLooks();
    }
    void pictures()
    {
        QFETCH(bool, dark);
        // Focusing the first account before show makes the pill appear on its tile.
        m_store->focusAccount(m_store->sidebarAccounts().first().id);
        show(dark);
        const Palette &palette = dark ? Palette::dark() : Palette::light();
        // The focused account's pill grows to seven tenths of its 40-point tile.
        QQuickItem *pill = ViewDriver::item(*m_window, u"selectionPill");
        QVERIFY(pill);
        QTRY_COMPARE(pill->height(), 28.0);
        const QImage picture = ViewGrab::settled(*m_window);
        // The point 2 across and 14 down lies near the pill's left edge, at half its height of 28.
        const QPointF pillCentre = pill->mapToScene({2, 14});
        // The pill must be within 6 of the frame text colour; the rail sample at x 10, y 470 uses
        // the helper's default tolerance.
        QVERIFY(ViewGrab::near(picture.pixelColor(pillCentre.toPoint()), palette.frameText, 6));
        QVERIFY(ViewGrab::near(picture.pixelColor(10, 470), palette.rail));
        // Light and dark write separate files, account-rail-light.png and account-rail-dark.png.
        const QString path = QStringLiteral(WRENFIELD_BUILD_DIR) + u"/account-rail-"_qs + (dark ? u"dark"_qs : u"light"_qs) + u".png"_qs;
        QVERIFY(picture.save(path));
    }
};

QTEST_MAIN(tst_AccountRailView)
#include "tst_AccountRailView.moc"
