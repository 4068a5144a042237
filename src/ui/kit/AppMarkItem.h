#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The product's mark as a view item, filling its square.
class AppMarkItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppMark)

public:
    explicit AppMarkItem(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};
