#pragma once

#include <QColor>
#include <QPointF>

class QPainter;
class QPainterPath;

// A drop shadow for painted shapes: QPainter has no blur, so the shape is filled into a mask at the
// painter's device resolution, blurred there and drawn back under the shape.
namespace SoftShadow {

// Paints the shadow of `shape` (in the painter's coordinates): filled with `color`, moved by
// `offset` and blurred by `radius` (about two standard deviations, as design tools give it).
void paint(QPainter &painter, const QPainterPath &shape, const QColor &color, qreal radius, QPointF offset);

} // namespace SoftShadow
