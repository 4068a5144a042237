#pragma once

#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The alert's black outline: a notch with rounded bottom corners and two flared top corners ("ears")
// that melt into the strip above, filling the item's rectangle.
class NotchShape : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal ear READ ear WRITE setEar NOTIFY shapeChanged)

public:
    explicit NotchShape(QQuickItem *parent = nullptr);

    // Every corner is a quadratic curve whose control point is the corner of its box, not an arc.
    static QPainterPath path(const QRectF &rect, qreal bottomRadius, qreal ear);

    qreal bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(qreal value);
    qreal ear() const { return m_ear; }
    void setEar(qreal value);

    void paint(QPainter *painter) override;

signals:
    void shapeChanged();

private:
    qreal m_bottomRadius = 10;
    qreal m_ear = 9;
};
