#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A still of an item as its window draws it now, cut to the item's rounded shape: something that is
// about to go can leave as a picture, with nothing behind it that takes input or needs to stay alive.
class FramePicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool taken READ taken NOTIFY takenChanged)

public:
    explicit FramePicture(QQuickItem *parent = nullptr);

    bool taken() const { return !m_picture.isNull(); }

    // Pictures the part of `item` that `within` (its clip, or null) lets show, with corners of `radius`,
    // and lays itself over that part; false, and nothing shown, when the item is not on screen.
    Q_INVOKABLE bool take(QQuickItem *item, QQuickItem *within, qreal radius);
    Q_INVOKABLE void clear();

    void paint(QPainter *painter) override;

signals:
    void takenChanged();

private:
    QImage m_picture;
};
