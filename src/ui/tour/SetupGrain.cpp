#include "SetupGrain.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

// The same grain on every run, so pictures of the welcome page compare.
constexpr quint32 seed = 0x5EED;
constexpr double contrast = 1.1;

QImage made()
{
    QImage image(SetupGrain::side, SetupGrain::side, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Grey first, then the contrast about the middle, so every pixel stays grey.
            const double level = random.bounded(256) / 255.0;
            const int grey = std::clamp(int(std::lround(((level - 0.5) * contrast + 0.5) * 255)), 0, 255);
            line[x] = qRgb(grey, grey, grey);
        }
    }
    return image;
}

} // namespace

const QImage &SetupGrain::image()
{
    static const QImage grain = made();
    return grain;
}
