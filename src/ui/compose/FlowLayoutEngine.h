#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Lays a recipient row's chips and its typing field out in lines: each item at its ideal size, a
// new line when the next would pass the right edge, items lower than a chip centred on its 22-point
// line, and the last item (the field) stretched to the end of its line, or over the whole width
// after a break.
class FlowLayoutEngine {
public:
    // The size the items need on lines `width` wide (400 without a width): always the full width.
    static QSizeF measure(const QList<QSizeF> &ideal, std::optional<double> width, double spacing);
    // The items' rectangles inside `bounds`, in order.
    static QList<QRectF> place(const QList<QSizeF> &ideal, const QRectF &bounds, double spacing);
};
