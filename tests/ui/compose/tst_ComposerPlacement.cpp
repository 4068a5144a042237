#include "ComposerPlacement.h"

#include <QtTest>

// Where a new composer window opens, over the main window or alone on the screen.
class tst_ComposerPlacement : public QObject {
    Q_OBJECT

private slots:
    void topLeft_data()
    {
        QTest::addColumn<QRectF>("mainFrame"); // empty: no main window
        QTest::addColumn<int>("openBefore");
        QTest::addColumn<QPointF>("expected");
        // The main window's centre is (700, 500).
        const QRectF main(100, 100, 1200, 800);
        QTest::newRow("first: centred on the main window") << main << 0 << QPointF(360, 200);
        QTest::newRow("second: 24 right and 24 down") << main << 1 << QPointF(384, 224);
        QTest::newRow("third") << main << 2 << QPointF(408, 248);
        QTest::newRow("fourth: 72 from the first") << main << 3 << QPointF(432, 272);
        // Nothing is clamped: a main window at the screen's edge puts the composer partly off it.
        QTest::newRow("off the screen's left edge") << QRectF(-400, 0, 600, 600) << 0
                                                     << QPointF(-440, 0);
        // The screen's available area is (0, 30, 1920, 1050): its centre is (960, 555).
        QTest::newRow("no main window: centred on the screen") << QRectF() << 0 << QPointF(620, 255);
        QTest::newRow("no main window: open composers do not move it") << QRectF() << 3
                                                                       << QPointF(620, 255);
    }
    void topLeft()
    {
        QFETCH(QRectF, mainFrame);
        QFETCH(int, openBefore);
        QFETCH(QPointF, expected);
        const std::optional<QRectF> main = mainFrame.isEmpty() ? std::nullopt : std::optional(mainFrame);
        QCOMPARE(ComposerPlacement::topLeft(main, QRectF(0, 30, 1920, 1050), openBefore), expected);
    }
};

QTEST_GUILESS_MAIN(tst_ComposerPlacement)
#include "tst_ComposerPlacement.moc"
