/*
 * Checks ChipFlow's two layout functions. arrange splits a list of item sizes into lines no wider
 * than a given width and reports each line's item indices, width and height. place turns the same
 * input into one top-left point per item. Lines fill greedily in order, so an item too wide for
 * any line takes a line of its own.
 */
#include "ChipFlow.h"

#include <QtTest>

using Rows = QList<ChipFlow::Row>;
using Sizes = QList<QSizeF>;

// Lines filled greedily in order, each centred; the edges where a line just fits or just overflows.
class tst_ChipFlow : public QObject {
    Q_OBJECT

private slots:
    void arrange_data();
    void arrange();
    void place();
};

void tst_ChipFlow::arrange_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<Sizes>("sizes");
    QTest::addColumn<Rows>("rows");
    QTest::newRow("no items: no lines") << 100.0 << Sizes{} << Rows{};
    // Two 50-point chips plus the 6-point gap make 106, so a width of 106 holds both and 105 does
    // not.
    QTest::newRow("fits exactly: one line") << 106.0 << Sizes{{50, 26}, {50, 26}}
                                            << Rows{{{0, 1}, 106, 26}};
    QTest::newRow("one point short: two lines") << 105.0 << Sizes{{50, 26}, {50, 26}}
                                                << Rows{{{0}, 50, 26}, {{1}, 50, 26}};
    QTest::newRow("too wide: a line of its own") << 60.0 << Sizes{{30, 20}, {90, 26}, {20, 20}}
                                                 << Rows{{{0}, 30, 20}, {{1}, 90, 26}, {{2}, 20, 20}};
    // Width 30+40+20 plus two gaps of 6 is 102; the line's height is its tallest item, 26.
    QTest::newRow("line as high as its tallest") << 500.0 << Sizes{{30, 20}, {40, 26}, {20, 10}}
                                                 << Rows{{{0, 1, 2}, 102, 26}};
    // An infinite width never wraps: 300+400+500+6+6 = 1212.
    QTest::newRow("unlimited width: one line") << qInf() << Sizes{{300, 26}, {400, 26}, {500, 26}}
                                               << Rows{{{0, 1, 2}, 1212, 26}};
}

void tst_ChipFlow::arrange()
{
    QFETCH(double, width);
    QFETCH(Sizes, sizes);
    QFETCH(Rows, rows);
    // The third argument, 6, is the gap both between items on a line and between lines.
    const Rows got = ChipFlow::arrange(width, sizes, 6);
    QCOMPARE(got.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(got[i].items, rows[i].items);
        QCOMPARE(got[i].width, rows[i].width);
        QCOMPARE(got[i].height, rows[i].height);
    }
}

// Each line centred on the bounds, each item on its line's height; an overflowing item equally on
// both sides.
void tst_ChipFlow::place()
{
    const Sizes sizes{{40, 20}, {40, 26}, {120, 26}};
    // Worked: 40+6+40 = 86 fits in 100, adding 6+120 does not, so the 120 chip opens line two.
    // Line one is centred at (100-86)/2 = 7, and its 20-high chip sits (26-20)/2 = 3 down. Line
    // two starts at 26+6 = 32, and its 120 width gives x = (100-120)/2 = -10.
    const QList<QPointF> places = ChipFlow::place(100, sizes, 6);
    QCOMPARE(places, (QList<QPointF>{{7, 3}, {53, 0}, {-10, 32}}));
}

QTEST_GUILESS_MAIN(tst_ChipFlow)
#include "tst_ChipFlow.moc"
