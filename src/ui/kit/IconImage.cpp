/*
 * Turns icon elements into painting. A name is looked up in the library, its elements are scaled
 * from the 24-unit grid into a centred square of the box, and render wraps that in a transparent
 * image.
 */
#include "IconImage.h"

#include "IconLibrary.h"

#include <QPainter>

namespace IconImage {

void paint(QPainter &painter, const QRectF &box, const QString &name, const QColor &color, double weight)
{
    paintElements(painter, box, IconLibrary::elements(name), color, weight);
}

void paintElements(QPainter &painter, const QRectF &box, const QList<IconElement> &elements, const QColor &color,
                   double weight)
{
    if (elements.isEmpty())
        return;
    // Example: a 48 x 32 box gives s = 32/24, and the 32-wide square is shifted 8 across to sit
    // centred.
    const double s = std::min(box.width(), box.height()) / 24;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.x() + (box.width() - 24 * s) / 2, box.y() + (box.height() - 24 * s) / 2);
    painter.scale(s, s);
    // Each element's opacity multiplies whatever the caller set, and restore() puts the painter's
    // opacity back.
    const qreal baseOpacity = painter.opacity();
    for (const IconElement &element : elements) {
        painter.setOpacity(baseOpacity * element.opacity);
        if (element.fill)
            painter.fillPath(element.path, color);
        if (element.stroke) {
            // The width is in grid units before scaling. At weight 2, a width of 1.5 strokes 3
            // units, which is 6 pixels in a 48 box.
            QPen pen(color, element.width * weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            pen.setMiterLimit(10);
            painter.strokePath(element.path, pen);
        }
    }
    painter.restore();
}

QImage render(const QString &name, int size, const QColor &color, qreal scale)
{
    QImage image(QSize(size, size) * scale, QImage::Format_ARGB32_Premultiplied);
    // Drawing happens in logical units. With size 16 and scale 2, the image holds 32 x 32 pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, size, size), name, color, 1);
    return image;
}

} // namespace IconImage
