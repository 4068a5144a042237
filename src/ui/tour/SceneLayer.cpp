/*
 * Base for the welcome scene's painted layers. It repaints on resize and on theme, time and still
 * changes, and caches sticker places for each size.
 */
#include "SceneLayer.h"

#include "WelcomeLayout.h"

SceneLayer::SceneLayer(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void SceneLayer::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    appearanceChanged();
    emit changed();
    update();
}

void SceneLayer::setTime(double time)
{
    if (time == m_time)
        return;
    m_time = time;
    emit changed();
    // While still, the drawn time stays at stillTime, so a new time needs no repaint.
    if (!m_still)
        update();
}

void SceneLayer::setStill(bool still)
{
    if (still == m_still)
        return;
    m_still = still;
    emit changed();
    update();
}

const QHash<int, QPointF> &SceneLayer::places()
{
    // The cached places are recomputed only when the size differs from the one they were made for.
    if (m_placedFor != size()) {
        m_places = WelcomeLayout(size()).placeStickers();
        m_placedFor = size();
    }
    return m_places;
}
