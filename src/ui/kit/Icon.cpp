/*
 * A QML item that repaints its square whenever a property changes. It draws either a platform
 * symbol through SymbolMap or the library's elements through IconImage.
 */
#include "Icon.h"

#include "IconImage.h"
#include "IconLibrary.h"
#include "SymbolMap.h"

#include <QPainter>

Icon::Icon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

// One setter for every property. An equal value does nothing. Any change resets the implicit size
// so that a new size takes effect, schedules a repaint and emits the single changed signal.
template <typename T>
void Icon::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    setImplicitSize(m_size, m_size);
    update();
    emit changed();
}

void Icon::setName(const QString &value) { assign(m_name, value); }
void Icon::setSize(qreal value) { assign(m_size, value); }
void Icon::setWeight(qreal value) { assign(m_weight, value); }
void Icon::setColor(const QColor &value) { assign(m_color, value); }
void Icon::setSymbol(bool value) { assign(m_symbol, value); }
void Icon::setFilled(bool value) { assign(m_filled, value); }

void Icon::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    if (m_symbol) {
        SymbolMap::paint(*painter, box, m_name, m_color, m_weight);
        return;
    }
    QList<IconElement> elements = IconLibrary::elements(m_name);
    // Setting fill on the local list detaches it from the library's cache, so the cached elements
    // keep their own flags.
    if (m_filled) {
        for (IconElement &element : elements)
            element.fill = true;
    }
    IconImage::paintElements(*painter, box, elements, m_color, m_weight);
}
