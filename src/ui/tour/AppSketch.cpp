/*
 * Paints a scaled miniature of the app window for QML. setMode and setAccent emit changed only
 * when the value differs, and that signal and both size signals call update, so paint runs again
 * with the new state. paint clips to a rounded window and draws one or two copies through
 * paintWindow, whose sizes are all fractions of the item's width and height.
 */
#include "AppSketch.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void capsule(QPainter *painter, const QRectF &rect, const QColor &color)
{
    painter->setBrush(color);
    // A radius of half the height gives fully round ends.
    painter->drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}

void dot(QPainter *painter, QPointF centre, double diameter, const QColor &color)
{
    painter->setBrush(color);
    painter->drawEllipse(centre, diameter / 2, diameter / 2);
}

QColor withAlpha(QColor color, double alpha)
{
    // The new alpha multiplies the old one, so a line colour with alpha 31/255 at 0.6 becomes
    // about 19/255.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

AppSketch::AppSketch(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &AppSketch::changed, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void AppSketch::setMode(int mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        emit changed();
    }
}

void AppSketch::setAccent(const QColor &accent)
{
    if (accent != m_accent) {
        m_accent = accent;
        emit changed();
    }
}

void AppSketch::paint(QPainter *painter)
{
    const double w = width();
    const double h = height();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, w, h), 6, 6);
    // This clip, with corner radius 6, rounds the corners of every copy drawn below.
    painter->setClipPath(rounded);
    // Only mode 1 draws the first copy dark; mode 0, and any value other than 1 and 2, draws it
    // light.
    paintWindow(painter, m_mode == 1);
    if (m_mode == 2) {
        QPainterPath lowerRight;
        lowerRight.moveTo(w, 0);
        lowerRight.lineTo(w, h);
        lowerRight.lineTo(0, h);
        lowerRight.closeSubpath();
        // The second, dark copy is clipped to the triangle below the diagonal and painted over the
        // light one.
        painter->setClipPath(rounded.intersected(lowerRight));
        paintWindow(painter, true);
    }
}

void AppSketch::paintWindow(QPainter *painter, bool dark) const
{
    const double w = width();
    const double h = height();
    const QColor line = dark ? QColor(255, 255, 255, 51) : QColor(0, 0, 0, 31);
    painter->setPen(Qt::NoPen);
    painter->fillRect(QRectF(0, 0, w, h), dark ? QColor(30, 30, 32) : QColor(236, 236, 240));

    // The sidebar column: window buttons, then three rows.
    const double left = 0.045 * w;
    double y = 0.09 * h;
    const double lights = 0.06 * h;
    const QColor lightColours[3]{QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    // The three buttons and their two gaps fit in 0.12 of the width. At 200 by 100, lights is 6
    // and (24 - 7.2) / 3 is 5.6, so each button is 5.6 across.
    const double lightSide = std::min(lights, (0.12 * w - 2 * 0.018 * w) / 3);
    for (int i = 0; i < 3; ++i)
        dot(painter, {left + lightSide / 2 + i * (lightSide + 0.018 * w), y + lights / 2}, lightSide, lightColours[i]);
    y += lights + 0.1 * h;
    for (int i = 0; i < 3; ++i) {
        // For any non-negative height this is 0.07 h, the sidebar dot's diameter.
        const double rowHeight = std::max(0.07 * h, 0.05 * h);
        dot(painter, {left + 0.035 * h, y + rowHeight / 2}, 0.07 * h, i == 0 ? m_accent : line);
        capsule(painter, QRectF(left + 0.07 * h + 0.02 * w, y + (rowHeight - 0.05 * h) / 2, 0.12 * w, 0.05 * h),
                i == 0 ? withAlpha(m_accent, 0.85) : line);
        y += rowHeight + 0.1 * h;
    }

    // The list card.
    const QRectF card(0.3 * w, 0.035 * w, w - 0.3 * w - 0.035 * w, h - 2 * 0.035 * w);
    // The card starts at 0.3 of the width and is inset by 0.035 of the width on the top, right and
    // bottom.
    painter->setBrush(dark ? QColor(44, 44, 47) : Qt::white);
    painter->drawRoundedRect(card, 0.025 * w, 0.025 * w);
    const QColor rowColours[3]{QColor(0xF5, 0x9E, 0x0B), QColor(0x63, 0x66, 0xF1), QColor(0x22, 0xC5, 0x5E)};
    double rowY = card.top() + 0.05 * w;
    for (int i = 0; i < 3; ++i) {
        // The title line, the gap and the preview line add up to 0.12 h, the dot's diameter, so
        // each row is 0.12 h high and textY centres the text beside the dot.
        const double text = 0.045 * h + 0.035 * h + 0.04 * h;
        const double rowHeight = std::max(0.12 * h, text);
        const double x = card.left() + 0.05 * w;
        dot(painter, {x + 0.06 * h, rowY + rowHeight / 2}, 0.12 * h, withAlpha(rowColours[i], 0.85));
        const double textX = x + 0.12 * h + 0.03 * w;
        const double textY = rowY + (rowHeight - text) / 2;
        capsule(painter, QRectF(textX, textY, 0.2 * w, 0.045 * h), line);
        capsule(painter, QRectF(textX, textY + 0.045 * h + 0.035 * h, 0.3 * w, 0.04 * h), withAlpha(line, 0.6));
        rowY += rowHeight + 0.11 * h;
    }
}
