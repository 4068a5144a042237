#pragma once

#include "IconElement.h"

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;
class QRectF;

// Icons drawn outside a view: the same elements as the Icon item, into an image or a painter.
namespace IconImage {

// Draws `name` centred in `box` on the 24-unit grid; stroke widths are multiplied by `weight`.
void paint(QPainter &painter, const QRectF &box, const QString &name, const QColor &color, double weight = 1);

// Draws elements of the 24-unit grid centred in `box`, each at its own opacity.
void paintElements(QPainter &painter, const QRectF &box, const QList<IconElement> &elements, const QColor &color,
                   double weight);

// A size x size image (device pixels: size x scale) of the icon in one colour, at the set's own widths.
QImage render(const QString &name, int size, const QColor &color, qreal scale = 1);

} // namespace IconImage
