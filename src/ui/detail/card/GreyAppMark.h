#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The product mark without colour (saturation 0), as a quiet sign of an empty place.
class GreyAppMark : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit GreyAppMark(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};
