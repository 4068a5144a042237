/*
 * Tests the drop-down menu pieces without a window. DropItem::tidy cleans up rows, and DropModel
 * handles highlighting, type-ahead, activation, pointer input and a stack of submenu pages.
 * DropMetrics sizes a page, DropPlacement picks the side and the panel rectangle around an anchor,
 * and DropPicker turns grouped values into checked rows. Most tests start from `navigation()`,
 * whose indices the expectations rely on: 0 is the header, 1 Alpha, 2 disabled Beta, 3 a divider,
 * 4 Gamma and 5 the More submenu. Page pushes and pops take effect one event-loop turn later, so
 * `settle()` must run before `depth()` or `currentRows()` is checked.
 */
#include "DropMetrics.h"
#include "DropModel.h"
#include "DropPicker.h"
#include "DropPlacement.h"

#include <QSignalSpy>
#include <QTest>

using Kind = DropItem::Kind;

namespace {

// Builds an action row, enabled unless told otherwise.
DropItem action(const QString &title, bool enabled = true)
{
    DropItem item{Kind::action, title};
    item.enabled = enabled;
    return item;
}

// Builds a submenu row that carries its children.
DropItem submenu(const QString &title, QList<DropItem> children)
{
    DropItem item{Kind::submenu, title};
    item.children = std::move(children);
    return item;
}

// Header "Show", "Alpha", disabled "Beta", divider, "Gamma", submenu "More" (one child).
QList<DropItem> navigation()
{
    // The expectations below find Gamma at index 4 and More at index 5.
    return DropBuilder::buildBlock({{DropItem::header(u"Show"_qs), action(u"Alpha"_qs)},
                                    {action(u"Beta"_qs, false), DropItem::divider(), action(u"Gamma"_qs)},
                                    {submenu(u"More"_qs, {action(u"Inner"_qs), action(u"Second inner"_qs)})}});
}

// Rows written as titles, a divider as "-".
QString written(const QList<DropItem> &rows)
{
    // Renders rows as space-joined titles so each expectation fits on one line.
    QStringList out;
    for (const DropItem &row : rows)
        out.append(row.kind == Kind::divider ? u"-"_qs : row.title);
    return out.join(u' ');
}

// A clock the test moves by hand.
struct FakeClock {
    // `now` only moves when a test adds to it, so the gaps between keys are exact.
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    DropModel::Clock clock()
    {
        // The lambda captures `this`, so the FakeClock must outlive any model that holds this
        // clock.
        return [this] { return now; };
    }
};

void settle()
{
    // One turn of the event loop lets a queued page change in DropModel take effect.
    QCoreApplication::processEvents();
}

} // namespace

class DropDown : public QObject {
    Q_OBJECT

private slots:
    // Trace of "stray lines": the leading divider goes, the header Empty goes because a divider
    // follows it, and the two dividers after A merge. Show stays because B follows it, while the
    // last header Nothing and the trailing divider go, which leaves "A - Show B".
    void tidy_data()
    {
        QTest::addColumn<QList<DropItem>>("rows");
        QTest::addColumn<QString>("expected");
        const DropItem d = DropItem::divider();
        const auto h = [](const char *t) { return DropItem::header(QString::fromLatin1(t)); };
        const auto a = [](const char *t) { return action(QString::fromLatin1(t)); };
        QTest::newRow("stray lines") << QList<DropItem>{d, h("Empty"), d, a("A"), d, d, h("Show"), a("B"), h("Nothing"), d}
                                     << u"A - Show B"_qs;
        QTest::newRow("empty") << QList<DropItem>{} << QString();
        QTest::newRow("headers and dividers only") << QList<DropItem>{h("X"), d, h("Y"), d} << QString();
        QTest::newRow("header before a disabled row stays")
            << QList<DropItem>{h("H"), action(u"Off"_qs, false)} << u"H Off"_qs;
        // A header that runs straight into another header is dropped.
        QTest::newRow("of two headers only the second") << QList<DropItem>{h("One"), h("Two"), a("A")} << u"Two A"_qs;
        QTest::newRow("header before a divider goes even with a row after it")
            << QList<DropItem>{a("A"), h("H"), d, a("B")} << u"A - B"_qs;
        QTest::newRow("runs of dividers collapse") << QList<DropItem>{d, d, a("A"), d, d, d, a("B"), d} << u"A - B"_qs;
        QTest::newRow("header before a submenu stays") << QList<DropItem>{h("H"), submenu(u"S"_qs, {a("x")})} << u"H S"_qs;
    }
    void tidy()
    {
        QFETCH(QList<DropItem>, rows);
        QFETCH(QString, expected);
        QCOMPARE(written(DropItem::tidy(rows)), expected);
    }

    void tidyReachesEveryDepth()
    {
        // At L3, Stray goes before a divider, that divider then leads and goes, and End trails and
        // goes, so only x is left.
        const DropItem deep = submenu(u"L1"_qs, {submenu(u"L2"_qs, {submenu(u"L3"_qs, {DropItem::header(u"Stray"_qs), DropItem::divider(), action(u"x"_qs), DropItem::header(u"End"_qs)})})});
        const QList<DropItem> tidied = DropItem::tidy({deep, submenu(u"Empty"_qs, {DropItem::divider()})});
        QCOMPARE(written(tidied[0].children[0].children[0].children), u"x"_qs);
        // A submenu whose children tidy to nothing stays, empty, and cannot be opened.
        QCOMPARE(tidied.size(), 2);
        QVERIFY(tidied[1].children.isEmpty());
        DropModel model(tidied, 0, Qt::blue, false);
        // Pushing a submenu with no children leaves the model on its root page.
        model.push(tidied[1]);
        settle();
        QCOMPARE(model.depth(), 1);
    }

    void moves()
    {
        DropModel model(navigation(), 0, Qt::blue, false);
        QSignalSpy spy(&model, &DropModel::highlightedChanged);
        // Each pair is a step and the index it should reach. Down from nothing skips header 0 to
        // reach 1, then skips disabled 2 and divider 3 to reach 4, then 5, then wraps to 1. Up
        // wraps from 1 to 5.
        const QList<std::pair<int, int>> steps{{+1, 1}, {+1, 4}, {+1, 5}, {+1, 1}, {-1, 5}, {-1, 4}};
        for (const auto &[step, expected] : steps) {
            model.move(step);
            QCOMPARE(model.highlighted(), std::optional<int>(expected));
            QCOMPARE(model.scrollTarget(), std::optional<int>(expected));
        }
        // Each move fires highlightedChanged exactly once.
        QCOMPARE(spy.count(), steps.size());
        // Up from nothing lands on the last selectable row.
        DropModel fresh(navigation(), 0, Qt::blue, false);
        fresh.move(-1);
        QCOMPARE(fresh.highlighted(), std::optional<int>(5));
    }

    void nothingSelectable()
    {
        // With no selectable row, both directions leave the highlight empty.
        DropModel model({DropItem::header(u"H"_qs), action(u"Off"_qs, false)}, 0, Qt::blue, false);
        model.move(+1);
        model.move(-1);
        QCOMPARE(model.highlighted(), std::nullopt);
    }

    void typeAhead_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("pausesMs");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("buffer");
        // `expected` is highlightedIndex, where -1 means nothing is highlighted. "g" finds Gamma
        // at 4, "mo" finds More at 5, and "a" after a one-second pause starts a new buffer that
        // finds Alpha at 1. "b" matches only disabled Beta, so nothing lights up but the buffer
        // keeps the key.
        QTest::newRow("first letter") << QStringList{u"g"_qs} << QList<int>{0} << 4 << u"g"_qs;
        QTest::newRow("case folds") << QStringList{u"G"_qs} << QList<int>{0} << 4 << u"g"_qs;
        QTest::newRow("disabled row not found, buffer kept") << QStringList{u"b"_qs} << QList<int>{0} << -1 << u"b"_qs;
        QTest::newRow("quick keys join") << QStringList{u"m"_qs, u"o"_qs} << QList<int>{0, 500} << 5 << u"mo"_qs;
        QTest::newRow("pause starts afresh") << QStringList{u"m"_qs, u"a"_qs} << QList<int>{0, 1000} << 1 << u"a"_qs;
        QTest::newRow("exactly 0.9 s still joins") << QStringList{u"m"_qs, u"o"_qs} << QList<int>{0, 900} << 5 << u"mo"_qs;
        // No title starts with "amm", so the match falls back to Gamma, which contains it.
        QTest::newRow("contained text when no title starts with it") << QStringList{u"amm"_qs} << QList<int>{0} << 4 << u"amm"_qs;
    }
    void typeAhead()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, pausesMs);
        QFETCH(int, expected);
        QFETCH(QString, buffer);
        FakeClock time;
        DropModel model(navigation(), 0, Qt::blue, false);
        model.clock = time.clock();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // The pause is added before each key, so the first entry of 0 leaves the start time
            // unchanged.
            time.now += std::chrono::milliseconds(pausesMs[i]);
            model.typeAhead(keys[i]);
        }
        QCOMPARE(model.highlightedIndex(), expected);
        QCOMPARE(model.typed(), buffer);
    }

    void activate()
    {
        DropModel model(navigation(), 0, Qt::blue, false);
        QList<QString> picked;
        model.pick = [&picked](const DropItem &row) { picked.append(row.title); };
        // None of these calls picks anything: no index, 99 out of range, header 0, disabled 2 and
        // divider 3.
        for (const std::optional<int> index : {std::optional<int>(), std::optional<int>(99), std::optional<int>(0),
                                               std::optional<int>(2), std::optional<int>(3)})
            model.activate(index);
        QVERIFY(picked.isEmpty());
        QVERIFY(!model.pressed());
        // Only an enabled action calls `pick`, and it also marks the model pressed and moves the
        // highlight to that row.
        model.activate(4);
        QCOMPARE(picked, QList<QString>{u"Gamma"_qs});
        QVERIFY(model.pressed());
        QCOMPARE(model.highlighted(), std::optional<int>(4));
    }

    void submenus()
    {
        DropModel model(navigation(), 0, Qt::blue, false);
        model.move(+1);
        model.activate(5);
        // The direction changes at once, the page on the next turn of the event loop.
        QVERIFY(model.forward());
        QCOMPARE(model.depth(), 1);
        settle();
        QCOMPARE(model.depth(), 2);
        // The new page starts with a back row titled with the submenu, then a divider, then the
        // children. It opens with nothing highlighted.
        QCOMPARE(written(model.currentRows()), u"More - Inner Second inner"_qs);
        QCOMPARE(model.currentRows()[0].kind, Kind::back);
        QCOMPARE(model.highlighted(), std::nullopt);
        // The first Down goes to the page's first item, past the back row; Up comes to the back row,
        // which is selectable, and from the top Up goes round to the last item.
        model.move(+1);
        QCOMPARE(model.highlighted(), std::optional<int>(2));
        model.move(-1);
        QCOMPARE(model.highlighted(), std::optional<int>(0));
        model.setHighlighted(std::nullopt);
        model.move(-1);
        // The submenu page has 4 rows, so wrapping up from nothing lands on index 3.
        QCOMPARE(model.highlighted(), std::optional<int>(int(model.currentRows().size()) - 1));
        // Activating the back row pops the page and turns the direction back at once.
        model.activate(0);
        QVERIFY(!model.forward());
        settle();
        QCOMPARE(model.depth(), 1);
        QCOMPARE(model.highlighted(), std::nullopt);
        model.pop(); // the root page stays
        settle();
        QCOMPARE(model.depth(), 1);
        QVERIFY(!model.forward());

        // Another submenu after push and pop shows its own title on the back row.
        QList<DropItem> two = navigation();
        two.append(submenu(u"Other"_qs, {action(u"x"_qs)}));
        DropModel again(two, 0, Qt::blue, false);
        // Row 5 is More. Row 6 is the appended Other, and its page has to replace the title More
        // on the back row.
        again.push(again.currentRows()[5]);
        settle();
        again.pop();
        settle();
        again.setHighlighted(6);
        again.openHighlightedSubmenu();
        settle();
        QCOMPARE(again.currentRows()[0].title, u"Other"_qs);
        // Pushing a disabled submenu or a non-submenu row does nothing.
        DropItem disabled = submenu(u"Off"_qs, {action(u"y"_qs)});
        disabled.enabled = false;
        again.push(disabled);
        again.push(action(u"Plain"_qs));
        settle();
        // The depth stays at 2 from the Other page opened above.
        QCOMPARE(again.depth(), 2);
    }

    void metrics()
    {
        // The tidied navigation page is 148 high. Widths are clamped between 170 and 380: the
        // second argument raises the width up to the cap, as does a 200-character title. An empty
        // page is 10 high.
        const QSizeF nav = DropMetrics::size(DropItem::tidy(navigation()), 0);
        QCOMPARE(nav.height(), 148.0);
        QVERIFY(nav.width() >= 170);
        QCOMPARE(DropMetrics::size({}, 0), QSizeF(170, 10));
        QCOMPARE(DropMetrics::size({}, 500), QSizeF(380, 10));
        QCOMPARE(DropMetrics::size({action(QString(200, u'W'))}, 0).width(), 380.0);

        // Columns add up: a check column, a glyph column, detail and shortcut widths.
        DropItem plain = action(u"Name"_qs);
        // A short title sits at the 170 minimum. The increments below are measured against the
        // 30-character title, so each added column shows above that minimum.
        const double base = DropMetrics::size({plain}, 0).width();
        DropItem wide = plain;
        wide.title = QString(30, u'x');
        const double titleOnly = DropMetrics::size({wide}, 0).width();
        DropItem checked = wide;
        checked.checked = true;
        // A check column adds 18, a glyph adds 24, a submenu row adds 20, and a detail adds its
        // text width plus 8.
        QCOMPARE(DropMetrics::size({checked}, 0).width(), titleOnly + 18);
        DropItem glyphed = wide;
        glyphed.glyph = DropItem::Glyph::icon(u"star"_qs);
        QCOMPARE(DropMetrics::size({glyphed}, 0).width(), titleOnly + 24);
        DropItem sub = wide;
        sub.kind = Kind::submenu;
        QCOMPARE(DropMetrics::size({sub}, 0).width(), titleOnly + 20);
        DropItem detailed = wide;
        detailed.detail = u"d"_qs;
        QCOMPARE(DropMetrics::size({detailed}, 0).width(),
                 titleOnly + DropMetrics::textWidth(u"d"_qs, DropMetrics::detailFont()) + 8);
        QCOMPARE(base, 170.0);
    }

    void pageSizesAndCaps()
    {
        QList<DropItem> many;
        for (int i = 0; i < 60; ++i)
            many.append(action(u"Row "_qs + QString::number(i)));
        DropModel model(many, 0, Qt::blue, false);
        // With 60 rows and a cap of 300, the page is cut to 300 and scrolls.
        model.setPlacement(false, false, 300);
        QCOMPARE(model.size().height(), 300.0);
        QVERIFY(DropMetrics::size(model.currentRows(), 0).height() > 300);
        QVERIFY(model.scrolls());
        // Exactly half a point over the cap does not scroll.
        const double natural = DropMetrics::size(model.currentRows(), 0).height();
        // Scrolling starts only when the natural height exceeds the cap by more than half a point.
        model.setPlacement(false, false, natural - 0.5);
        QVERIFY(!model.scrolls());
        model.setPlacement(false, false, natural - 0.51);
        QVERIFY(model.scrolls());
    }

    void largestCoversSubmenus()
    {
        QList<DropItem> rows = navigation();
        rows.append(submenu(u"Wide"_qs, {action(QString(40, u'M')), action(u"a"_qs), action(u"b"_qs), action(u"c"_qs),
                                         action(u"d"_qs), action(u"e"_qs), action(u"f"_qs), action(u"g"_qs)}));
        DropModel model(rows, 0, Qt::blue, false);
        // `largest` takes the biggest size over the root page and every submenu page.
        const QSizeF largest = model.largest();
        QVERIFY(largest.width() >= model.size().width());
        const QSizeF wide = DropMetrics::size(
            QList<DropItem>{{Kind::back, u"Wide"_qs}, DropItem::divider()} + rows.last().children, 0);
        QCOMPARE(largest.width(), wide.width());
        // Height and width maxima may come from different pages.
        QCOMPARE(largest.height(), std::max(wide.height(), model.size().height()));
    }

    // Frames and anchors in Qt's coordinates (y down); the frame is a 1440 x 900 visible area.
    void side_data()
    {
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<double>("natural");
        QTest::addColumn<bool>("above");
        QTest::addColumn<double>("maxHeight");
        // room below = 900 - (bottom + 5) - 8; room above = top - 5 - 8.
        QTest::newRow("near the bottom, tall list: above") << QRectF(100, 800, 80, 20) << 400.0 << true << 787.0;
        // A 60-high list fits the 67 below, but the maximum height is raised to the 120 floor.
        QTest::newRow("near the bottom, short list that fits: below") << QRectF(100, 800, 80, 20) << 60.0 << false << 120.0;
        QTest::newRow("300 points below") << QRectF(100, 567, 80, 20) << 200.0 << false << 300.0;
        // Bottom 837 leaves 50 below and 804 above, so a 200-high list goes above.
        QTest::newRow("50 points below, more above: above, all its room") << QRectF(100, 817, 80, 20) << 200.0 << true << 804.0;
        // The anchor fills almost the whole frame, leaving 50 below and nothing above, so it goes
        // below with the 120 floor.
        QTest::newRow("little room either side: at least 120") << QRectF(0, 0, 80, 900 - 5 - 8 - 50) << 60.0 << false << 120.0;
        // Top -13 with no height gives 900 - (-8) - 8 = 900 below.
        QTest::newRow("900 points below: all of them") << QRectF(100, -13, 80, 0) << 200.0 << false << 900.0;
    }
    void side()
    {
        QFETCH(QRectF, anchor);
        QFETCH(double, natural);
        QFETCH(bool, above);
        QFETCH(double, maxHeight);
        const QRectF frame(0, 0, 1440, 900);
        const DropPlacement::Side s = DropPlacement::side(anchor, frame, natural);
        QCOMPARE(s.above, above);
        QCOMPARE(s.maxHeight, maxHeight);
    }

    void horizontal()
    {
        const QRectF frame(0, 0, 1440, 900);
        const QRectF nearRight(1300, 100, 60, 20);
        using A = DropPlacement::Alignment;
        // On automatic, an anchor at 1300 goes trailing because a 200-wide panel would pass the
        // 1440 edge. Leading and trailing force the choice either way.
        QVERIFY(DropPlacement::trailing(nearRight, frame, 200, A::automatic));
        QVERIFY(!DropPlacement::trailing(QRectF(100, 100, 60, 20), frame, 200, A::automatic));
        QVERIFY(!DropPlacement::trailing(nearRight, frame, 200, A::leading));
        QVERIFY(DropPlacement::trailing(QRectF(100, 100, 60, 20), frame, 200, A::trailing));

        // Below: the card's top 5 under the anchor, its left on the anchor's left.
        const QRectF below = DropPlacement::panel(QRectF(100, 100, 60, 20), frame, QSizeF(200, 300), false, false);
        // The returned rectangle is the card grown by 26 on every side, so 200 x 300 becomes 252 x
        // 352. Its top is the anchor's bottom 120 plus 5.
        QCOMPARE(below, QRectF(100 - 26, 125 - 26, 252, 352));
        // Above: the card's bottom 5 over the anchor.
        const QRectF above = DropPlacement::panel(QRectF(100, 600, 60, 20), frame, QSizeF(200, 300), true, false);
        QCOMPARE(above.bottom() - 26, 595.0);
        // Trailing: the card's right edge on the anchor's right edge.
        const QRectF trailing = DropPlacement::panel(QRectF(300, 100, 60, 20), frame, QSizeF(200, 300), false, true);
        QCOMPARE(trailing.left() + 26 + 200, 360.0);
        // Leading near the right edge: held 4 inside the frame.
        const QRectF held = DropPlacement::panel(nearRight, frame, QSizeF(200, 300), false, false);
        // 1436 is the frame's right edge 1440 less the 4-point inset.
        QCOMPARE(held.left() + 26 + 200, 1436.0);
        // Near the left edge: held 4 inside; wider than the frame: the right edge wins.
        QCOMPARE(DropPlacement::panel(QRectF(-50, 100, 60, 20), frame, QSizeF(200, 300), false, false).left() + 26, 4.0);
        // A 380-wide card in a 300-wide frame keeps its right edge at 296, and its left edge goes
        // past the frame.
        QCOMPARE(DropPlacement::panel(QRectF(0, 100, 60, 20), QRectF(0, 0, 300, 900), QSizeF(380, 300), false, false).right() - 26,
                 296.0);
    }

    void pickerRows()
    {
        QVariant chosen;
        DropPicker::Options options;
        options.title = [](const QVariant &v) { return v.toString(); };
        options.flag = [](const QVariant &v) { return v.toString() == u"es" ? std::optional<QString>(u"🇪🇸"_qs) : std::nullopt; };
        options.aiProvider = [](const QVariant &v) {
            return v.toString() == u"es" ? std::optional<AIProvider>(AIProvider::gemini) : std::nullopt;
        };
        // Each group is separated by a divider, so the rows are en 0, divider 1, es 2, fr 3,
        // divider 4 and de 5. The current value fr checks row 3.
        const QList<DropItem> rows = DropPicker::rows({{u"en"_qs}, {u"es"_qs, u"fr"_qs}, {u"de"_qs}}, u"fr"_qs, options,
                                                      [&chosen](const QVariant &v) { chosen = v; });
        QCOMPARE(written(rows), u"en - es fr - de"_qs);
        QCOMPARE(rows[3].checked, true);
        QCOMPARE(std::count_if(rows.cbegin(), rows.cend(), [](const DropItem &r) { return r.checked; }), 1);
        QCOMPARE(rows[2].glyph->type, DropItem::Glyph::Type::aiProvider); // the mark wins over the flag
        QVERIFY(!rows[0].glyph);
        // A row's action hands its own value to the callback.
        rows[5].action();
        QCOMPARE(chosen, QVariant(u"de"_qs));
        // A current value in no group checks nothing.
        const QList<DropItem> none = DropPicker::rows({{u"en"_qs}}, u"xx"_qs, options, [](const QVariant &) {});
        QVERIFY(!none[0].checked);
    }

    void pointer()
    {
        DropModel model(navigation(), 0, Qt::blue, false);
        // Hovering an enabled row highlights it, and hovering disabled Beta clears the highlight.
        model.hover(1);
        QCOMPARE(model.highlightedIndex(), 1);
        model.hover(2); // disabled: clears instead of lighting
        QCOMPARE(model.highlightedIndex(), -1);
        model.hover(4);
        model.leave(1); // leaving another row changes nothing
        QCOMPARE(model.highlightedIndex(), 4);
        // After a click on a row, hovering elsewhere no longer moves the highlight.
        model.click(4);
        model.hover(1); // pressed: the highlight stays
        QCOMPARE(model.highlightedIndex(), 4);
    }
};

QTEST_MAIN(DropDown)
#include "tst_DropDown.moc"
