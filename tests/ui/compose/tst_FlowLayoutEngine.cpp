/*
 * Checks FlowLayoutEngine's two static functions with spacing 4. measure gives the size that a
 * list of ideal item sizes needs at a proposed width. place gives each item's rectangle in bounds
 * 300 wide, with the last item as the typing field.
 */
#include "FlowLayoutEngine.h"

#include <QtTest>

using Sizes = QList<QSizeF>;
using Rects = QList<QRectF>;

// The recipient row's line layout: what it measures and where it puts chips and the typing field.
class tst_FlowLayoutEngine : public QObject {
    Q_OBJECT

private slots:
    void measure_data()
    {
        QTest::addColumn<Sizes>("ideal");
        QTest::addColumn<double>("width"); // negative: no width proposed
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("nothing: the line's width and no height") << Sizes{} << 300.0 << QSizeF(300, 0);
        // Without a proposed width the line is taken as 400 wide.
        QTest::newRow("no width proposed: 400") << Sizes{{100, 22}} << -1.0 << QSizeF(400, 22);
        QTest::newRow("one line") << Sizes{{100, 22}, {100, 22}, {80, 22}} << 300.0 << QSizeF(300, 22);
        // 150 + 4 + 150 = 304 is more than 300, so the second item breaks onto a new line and the
        // height is 22 + 4 + 22 = 48.
        QTest::newRow("a break adds the spacing and the next line") << Sizes{{150, 22}, {150, 22}} << 300.0
                                                                    << QSizeF(300, 48);
        QTest::newRow("a chip wider than the line counts as the line") << Sizes{{500, 22}, {120, 22}} << 300.0
                                                                       << QSizeF(300, 48);
        QTest::newRow("the tallest item sets its line") << Sizes{{100, 22}, {100, 30}} << 300.0 << QSizeF(300, 30);
    }
    void measure()
    {
        QFETCH(Sizes, ideal);
        QFETCH(double, width);
        QFETCH(QSizeF, size);
        QCOMPARE(FlowLayoutEngine::measure(ideal, width < 0 ? std::nullopt : std::optional(width), 4), size);
    }

    void place_data()
    {
        QTest::addColumn<Sizes>("ideal");
        QTest::addColumn<Rects>("placed");
        // Bounds (0, 0, 300, …), spacing 4; the last item is the typing field.
        QTest::newRow("the field stretches to the end of the line")
            << Sizes{{100, 22}, {120, 22}} << Rects{{0, 0, 100, 22}, {104, 0, 196, 22}};
        // 100 + 4 + 100 + 4 = 208 leaves 92, less than the field's 120, so the field moves to y =
        // 22 + 4 = 26 at full width.
        QTest::newRow("too little room: the field takes the next line whole")
            << Sizes{{100, 22}, {100, 22}, {120, 22}} << Rects{{0, 0, 100, 22}, {104, 0, 100, 22}, {0, 26, 300, 22}};
        // The 500-wide chip starts its own line at y 26, cut to 300, and the field follows at 26 +
        // 22 + 4 = 52.
        QTest::newRow("a chip wider than the line: its own line, cut to the width")
            << Sizes{{100, 22}, {500, 22}, {120, 22}} << Rects{{0, 0, 100, 22}, {0, 26, 300, 22}, {0, 52, 300, 22}};
        // (22 − 16) / 2 = 3, so the field is centred on a line whose height the chip sets.
        QTest::newRow("a field 16 high sits 3 below the line's top")
            << Sizes{{100, 22}, {120, 16}} << Rects{{0, 0, 100, 22}, {104, 3, 196, 16}};
        QTest::newRow("the field alone spans the line") << Sizes{{120, 22}} << Rects{{0, 0, 300, 22}};
    }
    void place()
    {
        QFETCH(Sizes, ideal);
        QFETCH(Rects, placed);
        QCOMPARE(FlowLayoutEngine::place(ideal, QRectF(0, 0, 300, 200), 4), placed);
    }
};

QTEST_GUILESS_MAIN(tst_FlowLayoutEngine)
#include "tst_FlowLayoutEngine.moc"
