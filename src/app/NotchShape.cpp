/*
 * Paints the alert's outline as one antialiased black path that fills the item. path traces a
 * flared ear from the top edge into each side, straight sides, quadratic bottom corners and the
 * bottom edge. Both setters ignore values fuzzily equal to the current one; otherwise they notify
 * and repaint.
 */
#include "NotchShape.h"

#include <QPainter>

NotchShape::NotchShape(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QPainterPath NotchShape::path(const QRectF &rect, qreal r, qreal e)
{
    const qreal minX = rect.left();
    const qreal minY = rect.top();
    const qreal maxX = rect.right();
    const qreal maxY = rect.bottom();
    QPainterPath p;
    p.moveTo(minX, minY);
    // The ear pulls the side in by e: with e 9 on a rectangle 100 wide, the body runs from x 9 to
    // 91.
    p.quadTo(minX + e, minY, minX + e, minY + e);
    p.lineTo(minX + e, maxY - r);
    p.quadTo(minX + e, maxY, minX + e + r, maxY);
    p.lineTo(maxX - e - r, maxY);
    p.quadTo(maxX - e, maxY, maxX - e, maxY - r);
    p.lineTo(maxX - e, minY + e);
    p.quadTo(maxX - e, minY, maxX, minY);
    p.closeSubpath();
    return p;
}

void NotchShape::setBottomRadius(qreal value)
{
    if (qFuzzyCompare(value, m_bottomRadius))
        return;
    m_bottomRadius = value;
    emit shapeChanged();
    update();
}

void NotchShape::setEar(qreal value)
{
    if (qFuzzyCompare(value, m_ear))
        return;
    m_ear = value;
    emit shapeChanged();
    update();
}

void NotchShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // The path is rebuilt from the item's current size on every paint.
    painter->fillPath(path(QRectF(0, 0, width(), height()), m_bottomRadius, m_ear), Qt::black);
}
