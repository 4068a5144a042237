/*
 * Fills the item's area with the mark; a wider item draws its width-sided square.
 */
#include "AppMarkItem.h"

#include "AppMark.h"

#include <QPainter>

AppMarkItem::AppMarkItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AppMarkItem::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    AppMark::paint(*painter, QRectF(0, 0, width(), height()));
}
