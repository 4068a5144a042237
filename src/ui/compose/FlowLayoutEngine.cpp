/*
 * Lays out items in lines for a flow row. measure returns the full line width and the height the
 * wrapped lines take. place returns one rectangle per item inside bounds: it wraps at the right
 * edge, centres items shorter than lineHeight vertically, and stretches the last item.
 */
#include "FlowLayoutEngine.h"

#include <algorithm>

namespace {

// A chip's height: lower items are centred on it.
constexpr double lineHeight = 22;

} // namespace

QSizeF FlowLayoutEngine::measure(const QList<QSizeF> &ideal, std::optional<double> width, double spacing)
{
    const double line = width.value_or(400);
    double x = 0;
    double y = 0;
    double height = 0;
    for (const QSizeF &size : ideal) {
        // An item wider than the line is counted at the line's width, so it fills one line on its
        // own.
        const double w = std::min(size.width(), line);
        if (x > 0 && x + w > line) {
            y += height + spacing;
            height = 0;
            x = 0;
        }
        height = std::max(height, size.height());
        x += w + spacing;
    }
    // The height is the wrapped lines plus the last line's tallest item; an empty list gives
    // (line, 0).
    return {line, y + height};
}

QList<QRectF> FlowLayoutEngine::place(const QList<QSizeF> &ideal, const QRectF &bounds, double spacing)
{
    QList<QRectF> placed;
    double x = bounds.left();
    double y = bounds.top();
    double height = 0;
    for (qsizetype index = 0; index < ideal.size(); ++index) {
        const bool last = index == ideal.size() - 1;
        double w = ideal.at(index).width();
        const double h = ideal.at(index).height();
        if (last)
            w = std::max(w, bounds.right() - x);
        // After the stretch the last item wraps only when its own ideal width would pass the edge;
        // it then takes the whole width.
        if (x + w > bounds.right() && x > bounds.left()) {
            x = bounds.left();
            y += spacing + height;
            height = 0;
            if (last)
                w = bounds.width();
        }
        // An item 14 high sits (22 - 14) / 2 = 4 below the line's top; items of 22 or more get no
        // offset. The width is clamped to the bounds, while x still advances by the unclamped
        // width.
        placed.append(QRectF(x, y + (lineHeight - std::min(h, lineHeight)) / 2, std::min(w, bounds.width()), h));
        height = std::max(height, h);
        x += w + spacing;
    }
    return placed;
}
