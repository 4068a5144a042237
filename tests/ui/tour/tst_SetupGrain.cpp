#include "SetupGrain.h"

#include <QtTest>

#include <array>
#include <thread>

// The welcome backdrop's grain: grey in every pixel, made once however many threads ask first,
// and the same on every run.
class tst_SetupGrain : public QObject {
    Q_OBJECT

private slots:
    void greyAndShared()
    {
        std::array<const QImage *, 8> seen{};
        {
            std::array<std::jthread, 8> threads;
            for (std::size_t i = 0; i < threads.size(); ++i)
                threads[i] = std::jthread([&seen, i] { seen[i] = &SetupGrain::image(); });
        }
        for (const QImage *each : seen)
            QCOMPARE(each, &SetupGrain::image());
        const QImage &grain = SetupGrain::image();
        QCOMPARE(grain.size(), QSize(160, 160));
        int lowest = 255;
        int highest = 0;
        for (int y = 0; y < grain.height(); ++y) {
            for (int x = 0; x < grain.width(); ++x) {
                const QRgb pixel = grain.pixel(x, y);
                QVERIFY(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
                lowest = std::min(lowest, qRed(pixel));
                highest = std::max(highest, qRed(pixel));
            }
        }
        // Noise, not a flat tile: the raised contrast reaches both ends.
        QCOMPARE(lowest, 0);
        QCOMPARE(highest, 255);
    }
};

QTEST_GUILESS_MAIN(tst_SetupGrain)
#include "tst_SetupGrain.moc"
