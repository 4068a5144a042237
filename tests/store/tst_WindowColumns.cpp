/*
 * Drives WindowColumns through a Columns fixture that owns the settings and rail the part reads,
 * and records the three callbacks the part makes: the settings-change hook, the wide-reader close
 * and the per-field notice. Data-driven rows set a window width, optional drags and a settings
 * tweak, then read back the sidebar mode and the two widths. Other rows run a sidebar command or a
 * layout choice and check the settings and floating state afterwards. The last test checks that
 * only real changes to window state notify, each once, and that none of them passes through the
 * settings hook.
 */
#include "WindowColumns.h"

#include <QtTest>

#include <functional>

using Mode = WindowColumns::SidebarMode;
using Field = WindowColumns::Field;

// Lets a settings tweak held in a std::function travel through a QTest data column.
Q_DECLARE_METATYPE(std::function<void(AppSettings &)>)

// The window's columns without a store: where the sidebar's mode flips, the widths a window leaves, the
// sidebar commands on a docked, collapsed or floating sidebar, and what a layout choice resets.
class tst_WindowColumns : public QObject {
    Q_OBJECT

private slots:
    void widths_data();
    void widths();
    void sidebarCommands_data();
    void sidebarCommands();
    void layouts_data();
    void layouts();
    void changesAreToldOncePerField();
};

namespace {

// The part over settings and a rail of its own, recording what it tells and asks.
struct Columns {
    AppSettings settings;
    RailSection rail = RailSection::mail;
    QList<Field> told;
    int settingsChanges = 0;
    int wideReaderClosed = 0;
    // Declared after settings and rail, so both exist when the part is built over them. The
    // settings hook runs each change on these settings and counts it, so a test can tell a saved
    // change from window-only state. The other two hooks count wide-reader closes and record each
    // told field in order.
    WindowColumns part{{settings, rail},
                       {[this](const std::function<void(AppSettings &)> &change) {
                            change(settings);
                            ++settingsChanges;
                        },
                        [this] { ++wideReaderClosed; }, [this](Field field) { told.append(field); }}};

    // Every row starts from a shown rail, a visible reader, a docked and open sidebar, the column
    // layout, and saved widths of 236 and 310. The expected widths below are either these saved
    // values or the minimums 228 and 260.
    Columns()
    {
        settings.showRail = true;
        settings.readerHidden = false;
        settings.sidebarCollapsed = false;
        settings.layout = MailLayout::columns;
        settings.sidebarWidth = 236;
        settings.listWidth = 310;
    }
};

} // namespace

void tst_WindowColumns::widths_data()
{
    QTest::addColumn<double>("window");
    QTest::addColumn<std::function<void(AppSettings &)>>("setUp");
    QTest::addColumn<std::optional<double>>("liveSidebar");
    QTest::addColumn<std::optional<double>>("liveList");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<double>("sidebar");
    QTest::addColumn<double>("list");
    // Rows that change nothing pass this no-op; the lambdas below are wrapped in std::function at
    // each row so the column type matches.
    const std::function<void(AppSettings &)> asSaved = [](AppSettings &) {};
    const auto noRail = [](AppSettings &settings) { settings.showRail = false; };
    const auto readerAway = [](AppSettings &settings) { settings.readerHidden = true; };
    const auto wide = [](AppSettings &settings) { settings.layout = MailLayout::wide; };
    const auto collapsed = [](AppSettings &settings) { settings.sidebarCollapsed = true; };
    const std::optional<double> none;
    // Full needs rail 76 + sidebar 228 + list 260 + 12 + 6 + reader 380 = 962; icons need 76 + 658 = 734.
    QTest::newRow("full at exactly 962") << 962.0 << asSaved << none << none << Mode::full << 228.0 << 260.0;
    // Half a pixel short of 962 drops to icons, and the list keeps its saved 310 instead of
    // shrinking to 260 as it does at exactly 962.
    QTest::newRow("icons just below 962") << 961.5 << asSaved << none << none << Mode::icons << 228.0 << 310.0;
    // At exactly 734 the icons row squeezes the list to its 260 minimum; the sidebar reports 228
    // in every narrow row here, not the saved 236.
    QTest::newRow("icons at exactly 734") << 734.0 << asSaved << none << none << Mode::icons << 228.0 << 260.0;
    // One pixel under 734 the sidebar hides entirely and the list is back at 310.
    QTest::newRow("hidden just below 734") << 733.0 << asSaved << none << none << Mode::hidden << 228.0 << 310.0;
    // Without the rail the full threshold drops by its 76: 962 - 76 = 886.
    QTest::newRow("no rail: full at 886") << 886.0 << std::function(noRail) << none << none << Mode::full << 228.0
                                          << 260.0;
    QTest::newRow("no rail: icons below 886") << 885.0 << std::function(noRail) << none << none << Mode::icons
                                              << 228.0 << 310.0;
    // With the reader hidden, 386 of the 962 goes, the reader's 380 and 6 more: 962 - 386 = 576.
    QTest::newRow("reader away: full at 576") << 576.0 << std::function(readerAway) << none << none << Mode::full
                                              << 228.0 << 260.0;
    // A wide layout reserves no reader room, so 600 still fits the full sidebar at its saved 236,
    // with the list at its 260 minimum.
    QTest::newRow("wide layout needs no reader") << 600.0 << std::function(wide) << none << none << Mode::full
                                                 << 236.0 << 260.0;
    // A collapsed sidebar shows icons even at 1324, where the full one fits; the widths stay at
    // the saved 236 and 310.
    QTest::newRow("collapsed in a wide window") << 1324.0 << std::function(collapsed) << none << none << Mode::icons
                                                << 236.0 << 310.0;
    // A live drag overrides the saved 236 when the room allows it.
    QTest::newRow("a dragged sidebar wins") << 1324.0 << asSaved << std::optional(300.0) << none << Mode::full
                                            << 300.0 << 310.0;
    // A live list width above 520 is clamped to 520.
    QTest::newRow("a dragged list wins up to 520") << 1324.0 << asSaved << none << std::optional(600.0)
                                                   << Mode::full << 236.0 << 520.0;
    // Drags under the minimums are raised to 228 and 260.
    QTest::newRow("drags stop at the minimums") << 1324.0 << asSaved << std::optional(100.0) << std::optional(100.0)
                                                << Mode::full << 228.0 << 260.0;
    // At 1000 a 400 drag is cut to what is left once everything else sits at its minimum: 1000 -
    // 76 - 260 - 12 - 6 - 380 = 266.
    QTest::newRow("the sidebar takes no more than the room left")
        << 1000.0 << asSaved << std::optional(400.0) << none << Mode::full << 266.0 << 260.0;
}

// Applies the settings tweak before any width, so the part sees the final settings, then sets the
// window and both drags; none stands for no drag.
void tst_WindowColumns::widths()
{
    QFETCH(double, window);
    QFETCH(std::function<void(AppSettings &)>, setUp);
    QFETCH(std::optional<double>, liveSidebar);
    QFETCH(std::optional<double>, liveList);
    Columns columns;
    setUp(columns.settings);
    columns.part.setWindowWidth(window);
    columns.part.setLiveSidebarWidth(liveSidebar);
    columns.part.setLiveListWidth(liveList);
    QTEST(columns.part.sidebarMode(), "mode");
    QTEST(columns.part.sidebarWidth(), "sidebar");
    QTEST(columns.part.listWidth(), "list");
}

void tst_WindowColumns::sidebarCommands_data()
{
    QTest::addColumn<double>("window");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<std::function<void(WindowColumns &)>>("command");
    QTest::addColumn<bool>("collapsedAfter");
    QTest::addColumn<bool>("floatingAfter");
    // Member function pointers wrapped as commands, so each row picks one of the three sidebar
    // actions.
    const std::function<void(WindowColumns &)> show = &WindowColumns::showSidebar;
    const std::function<void(WindowColumns &)> hide = &WindowColumns::hideSidebar;
    const std::function<void(WindowColumns &)> toggle = &WindowColumns::toggleSidebar;
    // 1324 fits the full sidebar, 820 only the icons.
    QTest::newRow("show where it fits un-collapses") << 1324.0 << true << false << show << false << false;
    QTest::newRow("show where it fits lands a floating one") << 1324.0 << false << true << show << false << false;
    // At 820 a collapsed sidebar cannot open docked, so show leaves it collapsed and floats it
    // over the window instead.
    QTest::newRow("show where it does not fit floats it") << 820.0 << true << false << show << true << true;
    // On a floating sidebar, hide only lands it; the collapsed setting stays false.
    QTest::newRow("hide lands a floating sidebar only") << 820.0 << false << true << hide << false << false;
    QTest::newRow("hide collapses a docked one") << 1324.0 << false << false << hide << true << false;
    QTest::newRow("toggle collapses a full one") << 1324.0 << false << false << toggle << true << false;
    QTest::newRow("toggle lands a floating one") << 820.0 << false << true << toggle << false << false;
    // At 820 an uncollapsed sidebar already shows as icons, so toggle floats it and leaves the
    // collapsed setting alone.
    QTest::newRow("toggle floats icons where full does not fit") << 820.0 << false << false << toggle << false
                                                                 << true;
    QTest::newRow("toggle un-collapses icons where full fits") << 1324.0 << true << false << toggle << false
                                                               << false;
}

void tst_WindowColumns::sidebarCommands()
{
    QFETCH(double, window);
    QFETCH(bool, collapsed);
    QFETCH(bool, floating);
    QFETCH(std::function<void(WindowColumns &)>, command);
    QFETCH(bool, floatingAfter);
    Columns columns;
    columns.settings.sidebarCollapsed = collapsed;
    columns.part.setWindowWidth(window);
    columns.part.setSidebarFloating(floating);
    // Drops the notices from the setup, so only those the command causes are compared.
    columns.told.clear();
    command(columns.part);
    QTEST(columns.settings.sidebarCollapsed, "collapsedAfter");
    QCOMPARE(columns.part.sidebarFloating(), floatingAfter);
    // Expects exactly one sidebarFloating notice when the command changed floating, and none
    // otherwise; a change of collapse alone tells no field.
    QCOMPARE(columns.told, floating == floatingAfter ? QList<Field>() : QList<Field>{Field::sidebarFloating});
}

void tst_WindowColumns::layouts_data()
{
    QTest::addColumn<MailLayout>("layout");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("wide");
    // Each row gives the collapsed and compact values the layout sets and whether the list goes
    // wide: focus collapses the sidebar, compact turns compact mode on, and only wide is wide.
    QTest::newRow("columns") << MailLayout::columns << false << false << false;
    QTest::newRow("focus") << MailLayout::focus << true << false << false;
    QTest::newRow("compact") << MailLayout::compact << false << true << false;
    QTest::newRow("wide") << MailLayout::wide << false << false << true;
}

void tst_WindowColumns::layouts()
{
    QFETCH(MailLayout, layout);
    QFETCH(bool, collapsed);
    QFETCH(bool, compact);
    QFETCH(bool, wide);
    Columns columns;
    // Every switch a layout sets starts the other way round.
    columns.settings.layout = wide ? MailLayout::columns : MailLayout::wide;
    columns.settings.sidebarCollapsed = !collapsed;
    columns.settings.compactMode = !compact;
    // Hides the reader first, so applyLayout has a hidden reader to show again.
    columns.part.toggleReader();
    QVERIFY(columns.settings.readerHidden);

    columns.part.applyLayout(layout);
    QCOMPARE(columns.settings.layout, layout);
    QCOMPARE(columns.settings.sidebarCollapsed, collapsed);
    QCOMPARE(columns.settings.compactMode, compact);
    QVERIFY(!columns.settings.readerHidden);
    // Every layout choice closes the wide reader exactly once, even when the chosen layout is not
    // wide.
    QCOMPARE(columns.wideReaderClosed, 1);
    QCOMPARE(columns.part.isWide(), wide);
    // The list takes the reader's place only while the mail shows.
    columns.rail = RailSection::notes;
    QVERIFY(!columns.part.isWide());
}

void tst_WindowColumns::changesAreToldOncePerField()
{
    Columns columns;
    // These calls are expected to tell nothing, so each repeats the value a fresh part already
    // holds.
    columns.part.setWindowWidth(1324);
    columns.part.setLiveSidebarWidth(std::nullopt);
    columns.part.setLiveListWidth(std::nullopt);
    columns.part.setSidebarFloating(false);
    QCOMPARE(columns.told, QList<Field>());

    columns.part.setWindowWidth(900);
    // A repeated equal value tells nothing the second time, and the list keeps fields in the order
    // they first changed.
    columns.part.setLiveSidebarWidth(250);
    columns.part.setLiveSidebarWidth(250);
    columns.part.setLiveListWidth(300);
    columns.part.setSidebarFloating(true);
    columns.part.setSidebarFloating(true);
    QCOMPARE(columns.told,
             (QList<Field>{Field::windowWidth, Field::liveSidebarWidth, Field::liveListWidth, Field::sidebarFloating}));
    // The window's own state is never a setting.
    QCOMPARE(columns.settingsChanges, 0);
}

QTEST_GUILESS_MAIN(tst_WindowColumns)

#include "tst_WindowColumns.moc"
