/*
 * Paints the app mark into an offscreen image at device pixels, strips its colour pixel by pixel,
 * then draws that image back at item size.
 */
#include "GreyAppMark.h"

#include "AppMark.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>

GreyAppMark::GreyAppMark(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void GreyAppMark::paint(QPainter *painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // A zero-sized item paints nothing.
    const QSize pixels = (size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    QImage mark(pixels, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    {
        QPainter drawing(&mark);
        drawing.setRenderHint(QPainter::Antialiasing);
        AppMark::paint(drawing, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    // Saturation 0 keeps each pixel's lightness (Rec. 709 luma) and its alpha.
    for (int y = 0; y < mark.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(mark.scanLine(y));
        for (int x = 0; x < mark.width(); ++x) {
            const QRgb pixel = line[x];
            // The weights sum to 10000, so grey never exceeds the largest channel and so stays
            // within alpha, keeping the premultiplied pixel valid; pure red (255,0,0,255) becomes
            // 54.
            const int grey = (qRed(pixel) * 2126 + qGreen(pixel) * 7152 + qBlue(pixel) * 722) / 10000;
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
    mark.setDevicePixelRatio(ratio);
    painter->drawImage(QRectF(QPointF(0, 0), size()), mark);
}
