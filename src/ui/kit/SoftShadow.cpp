/*
 * Paints a blurred shadow of a path in device pixels. The shape is offset, mapped through the
 * painter's transform and filled into an alpha mask. The mask is blurred by three pairs of
 * horizontal and vertical box passes, coloured, then drawn back with no transform. Working in
 * device space keeps the blur width right under any scale the painter carries.
 */
#include "SoftShadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box blur of the alpha channel along rows (`horizontal`) or columns, with a running sum.
void boxPass(QImage &image, int box, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int half = box / 2;
    // source keeps a copy of the line's alpha because results are written back into the same line
    // as the window slides.
    std::vector<int> source(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](int i) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(line))[i]
                              : reinterpret_cast<QRgb *>(image.scanLine(i))[line];
        };
        for (int i = 0; i < length; ++i)
            source[size_t(i)] = qAlpha(at(i));
        int sum = 0;
        // The window spans 2·half+1 samples and counts anything past either end as zero, so edges
        // fade. With a box of 3, each result is (a[i-1] + a[i] + a[i+1]) / 3.
        for (int i = -half; i <= half; ++i)
            sum += (i >= 0 && i < length) ? source[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            const int alpha = sum / (2 * half + 1);
            // Writing black with the averaged alpha keeps the premultiplied pixel consistent; only
            // the alpha matters to the caller.
            at(i) = qRgba(0, 0, 0, alpha);
            const int out = i - half;
            const int in = i + half + 1;
            // Each step adds the sample entering on the right and removes the one leaving on the
            // left.
            sum += (in < length ? source[size_t(in)] : 0) - (out >= 0 ? source[size_t(out)] : 0);
        }
    }
}

} // namespace

void SoftShadow::paint(QPainter &painter, const QPainterPath &shape, const QColor &color, qreal radius, QPointF offset)
{
    const QTransform toDevice = painter.transform();
    const QPainterPath moved = toDevice.map(shape.translated(offset));
    // The square root of the determinant is the transform's mean scale, which turns a radius in
    // user units into device pixels.
    const qreal scale = std::sqrt(std::abs(toDevice.determinant()));
    // Three box passes approximate a Gaussian of this standard deviation.
    const qreal sigma = radius * scale / 2;
    // This is the box width whose three passes match a Gaussian of this sigma, sqrt(12σ²/3 + 1),
    // made odd so the window is centred. For radius 8 at scale 1, sigma is 4 and sqrt(65) rounds
    // to 8, which becomes 9; pad is then 18.
    const int box = std::max(1, int(std::lround(std::sqrt(4 * sigma * sigma + 1)))) | 1;
    const int pad = 2 * box;
    // Padding by two box widths leaves room for the blur to spread beyond the shape's bounds.
    const QRect area = moved.boundingRect().toAlignedRect().adjusted(-pad, -pad, pad, pad);
    if (area.isEmpty())
        return;

    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter fill(&mask);
        fill.setRenderHint(QPainter::Antialiasing);
        fill.translate(-area.topLeft());
        fill.fillPath(moved, Qt::black);
    }
    // Below a tenth of a pixel the blur is skipped and the hard-edged mask is used as is.
    if (sigma > 0.1) {
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(mask, box, true);
            boxPass(mask, box, false);
        }
    }
    // Colour the blurred alpha.
    QImage shadow(area.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(color);
    {
        QPainter tint(&shadow);
        // DestinationIn keeps the solid colour only where the mask has alpha, scaled by that
        // alpha.
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, mask);
    }
    painter.save();
    // The shadow is already in device coordinates, so the transform is cleared for the draw and
    // restored afterwards.
    painter.resetTransform();
    painter.drawImage(area.topLeft(), shadow);
    painter.restore();
}
