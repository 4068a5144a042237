#include "MainWindowLayout.h"
#include "PaneResizer.h"

#include <QTemporaryDir>
#include <QtTest>

using Mode = MailStore::SidebarMode;

// Where the columns stand for a window size and the settings, and how the handles change the
// widths; the store's rules give the numbers, the layout places them.
class tst_MainWindowLayout : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    std::unique_ptr<MailStore> m_store;

    MailStore &store() { return *m_store; }
    MainWindowLayout at(double width, double height = 800)
    {
        store().windowColumns().setWindowWidth(width);
        return MainWindowLayout::compute(store(), QSizeF(width, height));
    }

private slots:
    void init()
    {
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs);
        store().changeSettings([](AppSettings &s) {
            s.layout = MailLayout::columns;
            s.showRail = true;
            s.readerHidden = false;
            s.sidebarCollapsed = false;
            s.sidebarWidth = 236;
            s.listWidth = 310;
        });
    }
    void cleanup() { m_store.reset(); }

    // A new window keeps its usual size where the screen's free area holds it, else fills that
    // area (panels and docks left out), never below the minimum.
    void openingFrame_data()
    {
        QTest::addColumn<QRectF>("available");
        QTest::addColumn<QRectF>("frame");
        QTest::newRow("large screen") << QRectF(0, 0, 1600, 1000) << QRectF(138, 100, 1324, 800);
        QTest::newRow("small screen, top panel") << QRectF(0, 27, 1280, 773) << QRectF(0, 27, 1280, 773);
        QTest::newRow("narrow only") << QRectF(0, 0, 1024, 900) << QRectF(0, 50, 1024, 800);
        QTest::newRow("second screen") << QRectF(1920, 0, 1600, 1000) << QRectF(2058, 100, 1324, 800);
        QTest::newRow("below the minimum") << QRectF(0, 0, 640, 480) << QRectF(0, 0, 658, 560);
    }
    void openingFrame()
    {
        QFETCH(QRectF, available);
        QFETCH(QRectF, frame);
        QCOMPARE(MainWindowLayout::openingFrame(available), frame);
    }

    void columns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("showRail");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRectF>("rail");
        QTest::addColumn<QRectF>("sidebar");
        QTest::addColumn<QRectF>("collapsedRail");
        QTest::addColumn<QRectF>("list");
        QTest::addColumn<QRectF>("detail");
        // 962 = 304 (rail and the narrowest sidebar) + 658 (list and reading card).
        QTest::newRow("962: rail and docked sidebar") << 962.0 << true << int(Mode::full) << QRectF(0, 0, 76, 800)
            << QRectF(76, 0, 228, 800) << QRectF() << QRectF(304, 6, 260, 788) << QRectF(570, 6, 386, 788);
        QTest::newRow("961: collapsed rail") << 961.0 << true << int(Mode::icons) << QRectF() << QRectF()
            << QRectF(0, 0, 76, 800) << QRectF(76, 6, 310, 788) << QRectF(392, 6, 563, 788);
        QTest::newRow("734: still the collapsed rail") << 734.0 << true << int(Mode::icons) << QRectF() << QRectF()
            << QRectF(0, 0, 76, 800) << QRectF(76, 6, 260, 788) << QRectF(342, 6, 386, 788);
        QTest::newRow("733: no left column, 6 leading") << 733.0 << true << int(Mode::hidden) << QRectF() << QRectF()
            << QRectF() << QRectF(6, 6, 310, 788) << QRectF(322, 6, 405, 788);
        QTest::newRow("1324 default") << 1324.0 << true << int(Mode::full) << QRectF(0, 0, 76, 800)
            << QRectF(76, 0, 236, 800) << QRectF() << QRectF(312, 6, 310, 788) << QRectF(628, 6, 690, 788);
        QTest::newRow("rail off: sidebar at the edge") << 1324.0 << false << int(Mode::full) << QRectF()
            << QRectF(0, 0, 236, 800) << QRectF() << QRectF(236, 6, 310, 788) << QRectF(552, 6, 766, 788);
        QTest::newRow("rail off: 886 still docked") << 886.0 << false << int(Mode::full) << QRectF()
            << QRectF(0, 0, 228, 800) << QRectF() << QRectF(228, 6, 260, 788) << QRectF(494, 6, 386, 788);
    }
    void columns()
    {
        QFETCH(double, width);
        QFETCH(bool, showRail);
        store().changeSettings([showRail](AppSettings &s) { s.showRail = showRail; });
        const MainWindowLayout layout = at(width);
        QTEST(int(layout.mode), "mode");
        QTEST(layout.rail, "rail");
        QTEST(layout.sidebar, "sidebar");
        QTEST(layout.collapsedRail, "collapsedRail");
        QTEST(layout.list, "list");
        QTEST(layout.detail, "detail");
        // The handles straddle the seams: 5 past the sidebar, 8 past the list (the middle of the gap).
        if (!layout.sidebar.isEmpty())
            QCOMPARE(layout.sidebarHandle.center().x(), layout.sidebar.right());
        QCOMPARE(layout.listHandle.center().x(), layout.list.right() + 3);
        QVERIFY(layout.panel.isEmpty());
    }

    void otherContents()
    {
        store().changeSettings([](AppSettings &s) { s.readerHidden = true; });
        MainWindowLayout layout = at(1324);
        QCOMPARE(layout.list, layout.content);
        QVERIFY(layout.listHandle.isEmpty());
        QVERIFY(layout.detail.isEmpty());

        store().changeSettings([](AppSettings &s) {
            s.readerHidden = false;
            s.layout = MailLayout::wide;
        });
        layout = at(1324);
        QCOMPARE(layout.list, layout.content);
        store().windowState().setWideReaderOpen(true);
        layout = at(1324);
        QCOMPARE(layout.detail, layout.content);
        QVERIFY(layout.list.isEmpty());

        store().setRail(RailSection::contacts);
        layout = at(1324);
        QCOMPARE(layout.panel, QRectF(312, 6, 1006, 788));
        QVERIFY(layout.list.isEmpty() && layout.detail.isEmpty());
        // The panel's list card is as wide as the mail list, and resized by the same handle.
        QCOMPARE(layout.listHandle, QRectF(312 + store().listWidth() - 10 + 8, 6, 10, 788));
    }

    // The floating sidebar stands at the leading edge over the window's whole height at the
    // sidebar's width in use, and only while no docked sidebar does.
    void floatingSidebar_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("collapsed");
        // Through the show-sidebar command, else the store's flag set directly.
        QTest::addColumn<bool>("command");
        QTest::addColumn<QRectF>("floating");
        QTest::addColumn<QRectF>("list");
        QTest::newRow("icons: over the collapsed rail at 228, not the saved 300")
            << 900.0 << false << true << QRectF(0, 0, 228, 800) << QRectF(76, 6, 310, 788);
        QTest::newRow("no left column: over the content's margin")
            << 700.0 << false << true << QRectF(0, 0, 228, 800) << QRectF(6, 6, 302, 788);
        QTest::newRow("wide enough: the command docks it instead")
            << 1324.0 << true << true << QRectF() << QRectF(376, 6, 310, 788);
        QTest::newRow("collapsed in a wide window and floated: the saved width")
            << 1324.0 << true << false << QRectF(0, 0, 300, 800) << QRectF(76, 6, 310, 788);
        QTest::newRow("the flag in a docked layout draws nothing")
            << 1324.0 << false << false << QRectF() << QRectF(376, 6, 310, 788);
    }
    void floatingSidebar()
    {
        QFETCH(double, width);
        QFETCH(bool, collapsed);
        QFETCH(bool, command);
        store().changeSettings([collapsed](AppSettings &s) {
            s.sidebarWidth = 300;
            s.sidebarCollapsed = collapsed;
        });
        store().windowColumns().setWindowWidth(width);
        if (command)
            store().windowColumns().showSidebar();
        else
            store().windowColumns().setSidebarFloating(true);
        const MainWindowLayout layout = at(width);
        QTEST(layout.floatingSidebar, "floating");
        // Floating leaves the columns where they were.
        QTEST(layout.list, "list");
    }

    // The panels' cards: the palette centred 90 below the top, the assistant's centred 60 below it,
    // the activity card 44 down and 8 in from the trailing edge. On a short window the assistant's
    // card leaves 112 below it for the input bar and tabs.
    void overlays_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QRectF>("palette");
        QTest::addColumn<QRectF>("assistant");
        QTest::addColumn<QRectF>("activity");
        QTest::newRow("1324 x 800") << QSizeF(1324, 800) << QRectF(382, 90, 560, 422) << QRectF(402, 60, 520, 446)
                                    << QRectF(976, 44, 340, 505);
        QTest::newRow("smallest: the assistant's card shortens") << QSizeF(658, 560) << QRectF(49, 90, 560, 422)
                                                                 << QRectF(69, 60, 520, 388) << QRectF(310, 44, 340, 505);
        QTest::newRow("odd width, a point short of the whole card")
            << QSizeF(901, 617) << QRectF(170.5, 90, 560, 422) << QRectF(190.5, 60, 520, 445) << QRectF(553, 44, 340, 505);
    }
    void overlays()
    {
        QFETCH(QSizeF, window);
        const MainWindowLayout layout = at(window.width(), window.height());
        QTEST(layout.palette, "palette");
        QTEST(layout.assistant, "assistant");
        QTEST(layout.activity, "activity");
    }

    // Dragging writes an unclamped live width; the store clamps it; the release saves the clamped one.
    void drag_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("translation");
        QTest::addColumn<double>("saved");
        QTest::newRow("sidebar far left stops at 228") << int(PaneResizer::Panel::sidebar) << 1324.0 << -400.0 << 228.0;
        QTest::newRow("sidebar far right stops at 340") << int(PaneResizer::Panel::sidebar) << 1600.0 << 400.0 << 340.0;
        QTest::newRow("sidebar right, the window leaves 300")
            << int(PaneResizer::Panel::sidebar) << 1034.0 << 400.0 << 300.0;
        QTest::newRow("sidebar a little") << int(PaneResizer::Panel::sidebar) << 1324.0 << 20.0 << 256.0;
        QTest::newRow("list far left stops at 260") << int(PaneResizer::Panel::list) << 1324.0 << -400.0 << 260.0;
        QTest::newRow("list far right stops at 520") << int(PaneResizer::Panel::list) << 1600.0 << 600.0 << 520.0;
        // 1324 - 312 - 398 = 614 would allow more than 520; at 1100 the room is 1100 - 312 - 398 = 390.
        QTest::newRow("list right, the window leaves 390") << int(PaneResizer::Panel::list) << 1100.0 << 600.0 << 390.0;
    }
    void drag()
    {
        QFETCH(int, panel);
        QFETCH(double, window);
        QFETCH(double, translation);
        QFETCH(double, saved);
        at(window);
        PaneResizer resizer(store(), PaneResizer::Panel(panel));
        const bool sidebar = PaneResizer::Panel(panel) == PaneResizer::Panel::sidebar;
        resizer.dragChanged(translation / 2);
        resizer.dragChanged(translation);
        QVERIFY(resizer.dragging());
        const WindowColumns &columns = store().windowColumns();
        QVERIFY(sidebar ? columns.liveSidebarWidth().has_value() : columns.liveListWidth().has_value());
        QCOMPARE(sidebar ? store().windowColumns().sidebarWidth() : store().listWidth(), saved);
        resizer.dragEnded();
        QVERIFY(!resizer.dragging());
        QCOMPARE(sidebar ? store().settings().sidebarWidth : store().settings().listWidth, saved);
        QVERIFY(!store().windowColumns().liveSidebarWidth() && !store().windowColumns().liveListWidth());
        QVERIFY(store().savePending());
    }

    // Past a limit the pane waits; it follows again only once the pointer is back where it stopped.
    void pointerComesBack()
    {
        at(1324);
        PaneResizer resizer(store(), PaneResizer::Panel::sidebar);
        resizer.dragChanged(-100); // 136 wanted, 228 shown
        QCOMPARE(store().windowColumns().sidebarWidth(), 228.0);
        resizer.dragChanged(-10); // 226 wanted: still at the limit
        QCOMPARE(store().windowColumns().sidebarWidth(), 228.0);
        resizer.dragChanged(5);
        QCOMPARE(store().windowColumns().sidebarWidth(), 241.0);
        resizer.dragEnded();
    }

    void doubleClickRestoresTheUsualWidth()
    {
        at(1324);
        store().changeSettings([](AppSettings &s) {
            s.sidebarWidth = 300;
            s.listWidth = 480;
        });
        PaneResizer(store(), PaneResizer::Panel::sidebar).doubleClicked();
        PaneResizer(store(), PaneResizer::Panel::list).doubleClicked();
        QCOMPARE(store().settings().sidebarWidth, 236.0);
        QCOMPARE(store().settings().listWidth, 310.0);
        // Too narrow for 236: the saved value stays, the width in use is the clamped one.
        store().changeSettings([](AppSettings &s) { s.showRail = false; });
        at(886);
        PaneResizer(store(), PaneResizer::Panel::sidebar).doubleClicked();
        QCOMPARE(store().settings().sidebarWidth, 236.0);
        QCOMPARE(store().windowColumns().sidebarWidth(), 228.0);
    }

    void endWithoutDragChangesNothing()
    {
        at(1324);
        PaneResizer resizer(store(), PaneResizer::Panel::list);
        resizer.dragEnded();
        QCOMPARE(store().settings().listWidth, 310.0);
    }
};

QTEST_GUILESS_MAIN(tst_MainWindowLayout)
#include "tst_MainWindowLayout.moc"
