/*
 * Flows the visible children other than Repeaters into centred lines, each child at its own
 * implicit size. Adding or removing a child, a child's implicit size or visibility changing, a
 * width change or a new spacing each call polish(). updatePolish() then measures the children in
 * order and uses arrange() to group their indices into rows and place() to turn those rows into
 * top-left corners. It finally sets the implicit height to the rows' heights plus one spacing
 * between each pair of rows, so the parent can size the item around the flow.
 */
#include "ChipFlow.h"

#include <algorithm>

ChipFlow::ChipFlow(QQuickItem *parent) : QQuickItem(parent) {}

QList<ChipFlow::Row> ChipFlow::arrange(double width, const QList<QSizeF> &sizes, double spacing)
{
    QList<Row> rows;
    Row line;
    for (int i = 0; i < sizes.size(); ++i) {
        const double w = sizes[i].width();
        const double h = sizes[i].height();
        // A line breaks only when it already holds an item, so an item wider than `width` still
        // starts its own line. For width 100 and spacing 8, items of 50 and 42 share a line (50 +
        // 8 + 42 = 100, not more), but a 43 would go to the next line.
        if (!line.items.isEmpty() && width < line.width + spacing + w) {
            rows.append(line);
            // The new line opens with the item that did not fit, taking that item's width and
            // height as its own.
            line = Row{{i}, w, h};
            continue;
        }
        // The first item on a line adds no leading spacing.
        line.width = line.items.isEmpty() ? w : line.width + spacing + w;
        line.height = std::max(line.height, h);
        line.items.append(i);
    }
    if (!line.items.isEmpty())
        rows.append(line);
    return rows;
}

QList<QPointF> ChipFlow::place(double width, const QList<QSizeF> &sizes, double spacing)
{
    QList<QPointF> places(sizes.size());
    double y = 0;
    for (const Row &line : arrange(width, sizes, spacing)) {
        // Each line is centred on its own; a line wider than `width` gets a negative x and
        // overflows both sides equally.
        double x = width / 2 - line.width / 2;
        for (const int i : line.items) {
            // A child shorter than its line is centred vertically within that line.
            places[i] = QPointF(x, y + (line.height - sizes[i].height()) / 2);
            x += spacing + sizes[i].width();
        }
        // Spacing after the last row is added here too, but nothing reads `y` afterwards.
        y += spacing + line.height;
    }
    return places;
}

void ChipFlow::setSpacing(double spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    emit spacingChanged();
    polish();
}

void ChipFlow::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange) {
        connect(data.item, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(data.item, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Drops every connection from the removed child to this item, including the three made
        // when it was added.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void ChipFlow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only width decides where lines break; the height is an output of the layout, so a change in
    // height alone needs no relayout.
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

QList<QQuickItem *> ChipFlow::flowed() const
{
    // A Repeater stands among the items it makes but is no item of the flow.
    QList<QQuickItem *> items;
    for (QQuickItem *child : childItems()) {
        if (!child->inherits("QQuickRepeater") && child->isVisible())
            items.append(child);
    }
    return items;
}

void ChipFlow::updatePolish()
{
    const QList<QQuickItem *> children = flowed();
    QList<QSizeF> sizes;
    sizes.reserve(children.size());
    for (const QQuickItem *child : children)
        sizes.append({child->implicitWidth(), child->implicitHeight()});
    // place() calls arrange() again internally; these rows are kept only to sum the height.
    const QList<Row> rows = arrange(width(), sizes, m_spacing);
    const QList<QPointF> places = place(width(), sizes, m_spacing);
    for (int i = 0; i < children.size(); ++i) {
        // Each child is set to its implicit size and is never shrunk to fit the width.
        children[i]->setSize(sizes[i]);
        children[i]->setPosition(places[i]);
    }
    double height = 0;
    for (const Row &line : rows)
        height += line.height;
    // There are n - 1 gaps for n rows; with no rows the height stays 0.
    if (!rows.isEmpty())
        height += m_spacing * double(rows.size() - 1);
    setImplicitHeight(height);
}
