#pragma once

#include <QRectF>

class QPainter;

// The product's mark: a white envelope flap on a blue rounded square, drawn from geometry alone so
// that it is sharp at any size and the same in light and dark appearance.
namespace AppMark {

// Draws the mark into the square `frame` (its width is the side; the height is not read).
void paint(QPainter &painter, const QRectF &frame);

} // namespace AppMark
