#include "FramePicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

FramePicture::FramePicture(QQuickItem *parent) : QQuickPaintedItem(parent) {}

bool FramePicture::take(QQuickItem *item, QQuickItem *within, qreal radius)
{
    clear();
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window || !parentItem() || !item->isVisible())
        return false;
    const QRectF shape = item->mapRectToScene(item->boundingRect());
    QRectF shown = shape & QRectF(QPointF(0, 0), window->size());
    if (within)
        shown &= within->mapRectToScene(within->boundingRect());
    if (shown.isEmpty())
        return false;
    // The window's whole frame, drawn now: an item alone can only be pictured at a later frame, when
    // it may be gone.
    const QImage frame = window->grabWindow();
    if (frame.isNull())
        return false;
    const qreal ratio = qreal(frame.width()) / window->width();
    const QRect pixels = QRectF(shown.topLeft() * ratio, shown.size() * ratio).toAlignedRect() & frame.rect();
    if (pixels.isEmpty())
        return false;
    // Whole pixels of the frame, laid back where they were: no resampling on the way.
    const QRectF placed(QPointF(pixels.topLeft()) / ratio, QSizeF(pixels.size()) / ratio);
    QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // What the frame shows around the rounded corners belongs to whatever lies behind the item.
        QImage mask(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter shaping(&mask);
        shaping.setRenderHint(QPainter::Antialiasing);
        shaping.scale(ratio, ratio);
        QPainterPath outline;
        outline.addRoundedRect(shape.translated(-placed.topLeft()), radius, radius);
        shaping.fillPath(outline, Qt::black);
        shaping.end();
        QPainter drawing(&picture);
        drawing.drawImage(QPoint(0, 0), frame, pixels);
        drawing.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        drawing.drawImage(QPoint(0, 0), mask);
    }
    picture.setDevicePixelRatio(ratio);
    m_picture = std::move(picture);
    setPosition(parentItem()->mapFromScene(placed.topLeft()));
    setSize(placed.size());
    update();
    emit takenChanged();
    return true;
}

void FramePicture::clear()
{
    if (m_picture.isNull())
        return;
    m_picture = QImage();
    update();
    emit takenChanged();
}

void FramePicture::paint(QPainter *painter)
{
    if (!m_picture.isNull())
        painter->drawImage(QRectF(QPointF(0, 0), size()), m_picture);
}
