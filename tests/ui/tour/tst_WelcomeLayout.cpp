/*
 * Checks WelcomeLayout's computed geometry against fixed expected values for four window sizes.
 * The data function gives one row per size with the four font and spacing sizes, the block height,
 * the ghost rectangle, the mark centre and the text top. The test builds a layout from each row's
 * size and compares every value within a small tolerance.
 */
#include "WelcomeLayout.h"

#include <QtTest>

// The welcome page's geometry at a common window, a large one with every size at its upper clamp,
// and a small one whose block is taller than its band.
class tst_WelcomeLayout : public QObject {
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
};

void tst_WelcomeLayout::sizes_data()
{
    QTest::addColumn<QSizeF>("size");
    // The fonts list must keep this order, because the test compares it index by index with the
    // four getters it reads.
    QTest::addColumn<QList<double>>("fonts"); // headline, provider line, button gap, mark
    QTest::addColumn<double>("block");
    QTest::addColumn<QRectF>("ghost");
    QTest::addColumn<QPointF>("markCentre");
    QTest::addColumn<double>("textTop");
    QTest::newRow("1180x760") << QSizeF(1180, 760) << QList<double>{39.52, 14.82, 31.92, 114} << 531.8824
                              << QRectF(346.8, 104.0588, 486.4, 304) << QPointF(590, 390.0588) << 477.0588;
    QTest::newRow("1600x1100: upper clamps") << QSizeF(1600, 1100) << QList<double>{46, 16.5, 40, 134} << 676.22
                                             << QRectF(464, 201.89, 672, 420) << QPointF(800, 603.89) << 700.89;
    QTest::newRow("700x500: lower clamps, block over the band")
        << QSizeF(700, 500) << QList<double>{30, 13.5, 24, 92} << 395.5 << QRectF(190, 44, 320, 200)
        << QPointF(350, 226) << 302.0;
    // Fonts, block and vertical values equal the 1180x760 row. Only the horizontal ones follow the
    // 600 width: the ghost is 300 wide at x 150, centred on the mark's x of 300.
    QTest::newRow("narrow: half the width") << QSizeF(600, 760) << QList<double>{39.52, 14.82, 31.92, 114}
                                            << 531.8824 << QRectF(150, 104.0588, 300, 304) << QPointF(300, 390.0588)
                                            << 477.0588;
}

void tst_WelcomeLayout::sizes()
{
    QFETCH(QSizeF, size);
    QFETCH(QList<double>, fonts);
    QFETCH(double, block);
    QFETCH(QRectF, ghost);
    QFETCH(QPointF, markCentre);
    QFETCH(double, textTop);
    const WelcomeLayout layout(size);
    // The tolerance absorbs the rounding of expected values written to two or four decimals, such
    // as 531.8824.
    const auto near = [](double a, double b) { return qAbs(a - b) < 0.005; };
    const QList<double> got{layout.headlineSize(), layout.providerLineSize(), layout.buttonGap(), layout.markSide()};
    for (qsizetype i = 0; i < fonts.size(); ++i)
        QVERIFY2(near(got[i], fonts[i]), qPrintable(QString::number(i) + u": "_qs + QString::number(got[i])));
    QVERIFY2(near(layout.blockHeight(), block), qPrintable(QString::number(layout.blockHeight())));
    const QRectF g = layout.ghost();
    QVERIFY2(near(g.x(), ghost.x()) && near(g.y(), ghost.y()) && near(g.width(), ghost.width())
                 && near(g.height(), ghost.height()),
             qPrintable(QString(u"%1 %2 %3 %4"_qs).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())));
    QVERIFY(near(layout.markCentre().x(), markCentre.x()) && near(layout.markCentre().y(), markCentre.y()));
    QVERIFY2(near(layout.textTop(), textTop), qPrintable(QString::number(layout.textTop())));
    // lights() is static, so every row expects the same 92 by 46 rectangle at the origin.
    QCOMPARE(WelcomeLayout::lights(), QRectF(0, 0, 92, 46));
}

// This runs under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_WelcomeLayout)
#include "tst_WelcomeLayout.moc"
