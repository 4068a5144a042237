/*
 * Paints a still miniature of a mail window. paint() renders into an offscreen image sized in
 * device pixels and calls paintCard() to draw the shadow, the body, the dividers and the three
 * columns' placeholder shapes. It then multiplies the whole layer by a vertical alpha gradient so
 * the lower part fades out, and draws the image onto the item. columns() turns the card width into
 * proportional column edges that paintCard uses for every x position. The Pen helper draws each
 * shape at an offset from the card's corner. A change of width, height or `dark` triggers a
 * repaint.
 */
#include "GhostWindow.h"

#include "SceneColour.h"
#include "SoftShadow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <array>

using namespace SceneColour;

namespace {

// Returns white when `light` is true and black otherwise; callers pass `dark`, so dark cards get
// white tints.
QColor ink(bool light, double opacity)
{
    return rgb(light ? 0xFFFFFF : 0x000000, opacity);
}

// Draws rounded shapes at offsets from the card's top-left corner.
class Pen {
public:
    Pen(QPainter &painter, QPointF origin) : m_painter(painter), m_origin(origin) {}

    void round(double x, double y, double w, double h, double radius, const QBrush &brush) const
    {
        QPainterPath path;
        // A negative width is clamped to 0 so that very narrow cards do not produce inverted
        // rectangles.
        path.addRoundedRect(QRectF(m_origin + QPointF(x, y), QSizeF(std::max(w, 0.0), h)), radius, radius);
        m_painter.fillPath(path, brush);
    }
    void capsule(double x, double y, double w, double h, const QBrush &brush) const
    {
        // A radius of half the height gives fully rounded ends.
        round(x, y, w, h, h / 2, brush);
    }
    void circle(double x, double y, double side, const QBrush &brush) const { round(x, y, side, side, side / 2, brush); }

private:
    QPainter &m_painter;
    QPointF m_origin;
};

} // namespace

// For a width of 800 this gives rail 60, sidebar 160, list 232, dividers at 60, 220 and 452,
// readerX 474 and readerWidth 800 - 474 - 22 = 304.
GhostWindow::Columns GhostWindow::columns(double width)
{
    Columns c;
    c.rail = 0.075 * width;
    c.sidebar = 0.2 * width;
    c.list = 0.29 * width;
    c.dividers[0] = c.rail;
    c.dividers[1] = c.rail + c.sidebar;
    c.dividers[2] = c.rail + c.sidebar + c.list;
    c.readerX = c.dividers[2] + 22;
    c.readerWidth = std::max(width - c.readerX - 22, 0.0);
    return c;
}

GhostWindow::GhostWindow(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The item takes no mouse buttons, so clicks reach whatever lies beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void GhostWindow::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
    update();
}

void GhostWindow::paintCard(QPainter &painter, const QRectF &card, bool dark)
{
    const double w = card.width();
    const double h = card.height();
    const Columns c = columns(w);
    const double s = c.sidebar;
    const double l = c.list;
    const double r = c.readerWidth;
    const QColor bar = ink(dark, dark ? 0.075 : 0.06);
    const QColor faint = ink(dark, dark ? 0.045 : 0.035);
    const QColor hairline = ink(dark, 0.06);
    const QRgb blue = 0x2F6BFF;

    QPainterPath outline;
    outline.addRoundedRect(card, 16, 16);
    // The shadow is painted before the fill so the opaque body covers the part of the shadow
    // directly under it.
    SoftShadow::paint(painter, outline, rgb(0x000000, dark ? 0.5 : 0.08), 30, QPointF(0, 18));
    painter.fillPath(outline, dark ? rgb(0x12141B) : QColor(Qt::white));

    painter.save();
    // The clip keeps every later shape inside the rounded corners until the restore().
    painter.setClipPath(outline);
    const Pen pen(painter, card.topLeft());

    const std::array<QRgb, 3> lights{0xFF5F57, 0xFEBC2E, 0x28C840};
    for (std::size_t i = 0; i < lights.size(); ++i)
        pen.circle(14 + double(i) * 15, 14, 9, rgb(lights[i], dark ? 0.75 : 0.9));

    const std::array<QRgb, 4> accounts{0x3B82F6, 0xEA4335, 0x0EA5E9, 0x8B5CF6};
    for (std::size_t i = 0; i < accounts.size(); ++i)
        pen.round((c.rail - 16) / 2, 46 + double(i) * 27, 16, 16, 5, rgb(accounts[i], dark ? 0.5 : 0.55));

    for (const double x : c.dividers)
        painter.fillRect(QRectF(card.left() + x, card.top(), 1, h), hairline);

    // The sidebar: the compose capsule, the chosen mailbox, two groups of names.
    double x = c.rail + 12;
    double y = 40;
    pen.capsule(x, y, 0.72 * s, 14, rgb(blue, dark ? 0.55 : 0.7));
    // Steps past the 14-high capsule, a 10 gap and 8 extra before the chosen mailbox.
    y += 14 + 10 + 8;
    pen.round(x, y, 0.82 * s, 12, 4, rgb(blue, dark ? 0.16 : 0.1));
    y += 12 + 10;
    for (const double share : {0.55, 0.7, 0.45, 0.62, 0.5}) {
        pen.capsule(x, y, share * s, 6, bar);
        y += 6 + 10;
    }
    y += 8;
    pen.capsule(x, y, 0.35 * s, 5, faint);
    y += 5 + 10;
    for (const double share : {0.6, 0.48, 0.66}) {
        pen.capsule(x, y, share * s, 6, bar);
        y += 6 + 10;
    }

    // The message list: the tab switch, then six rows, the first one chosen.
    x = c.dividers[1] + 8;
    y = 40;
    // The switch is 4 of padding on each side, the selected tab (0.27 l) and three tabs of 0.2 l
    // each preceded by a 4 gap; for l = 232 that is 8 + 62.64 + 3 × 50.4 = 221.84.
    pen.capsule(x, y, 8 + 0.27 * l + 3 * (4 + 0.2 * l), 22, faint);
    // In light mode, a faint capsule half a unit lower sits under the white selected tab as its
    // shadow.
    if (!dark)
        pen.capsule(x + 4, y + 4.5, 0.27 * l, 14, ink(false, 0.08));
    pen.capsule(x + 4, y + 4, 0.27 * l, 14, dark ? ink(true, 0.14) : QColor(Qt::white));
    for (int i = 0; i < 3; ++i)
        pen.capsule(x + 4 + 0.27 * l + 4 + i * (0.2 * l + 4), y + 7, 0.2 * l, 8, faint);
    y += 22;
    const std::array<std::pair<QRgb, double>, 6> rows{
        {{0xF59E0B, 0.7}, {0x6366F1, 0.55}, {0x22C55E, 0.62}, {0xEC4899, 0.5}, {0x14B8A6, 0.66}, {0x3B82F6, 0.58}}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool chosen = i == 0;
        // The first row gets a 10 gap below the switch; later rows sit 2 apart.
        y += chosen ? 10 : 2;
        if (chosen)
            pen.round(x, y, l - 16, 40, 9, rgb(blue, dark ? 0.16 : 0.08));
        const auto [colour, share] = rows[i];
        pen.circle(x + 8, y + 11, 18, rgb(colour, dark ? 0.55 : 0.6));
        // The chosen row's sender line is drawn darker than the others.
        const double sender = chosen ? (dark ? 0.2 : 0.14) : (dark ? 0.1 : 0.08);
        pen.capsule(x + 8 + 18 + 9, y + 12, l * share * 0.8, 6, ink(dark, sender));
        pen.capsule(x + 8 + 18 + 9, y + 23, l * share, 5, faint);
        y += 40;
    }

    // The reader: the sender, a picture, lines of text.
    x = c.readerX;
    y = 40;
    pen.circle(x, y, 22, rgb(0x22C55E, dark ? 0.55 : 0.6));
    pen.capsule(x + 31, y + 2.5, 0.34 * r, 7, ink(dark, dark ? 0.18 : 0.12));
    pen.capsule(x + 31, y + 14.5, 0.22 * r, 5, faint);
    y += 22 + 9 + 8;
    // The picture is as wide as the reader and 22 % of the card's height tall.
    const QRectF picture(card.topLeft() + QPointF(x, y), QSizeF(r, 0.22 * h));
    QLinearGradient wash(picture.topLeft(), picture.bottomRight());
    wash.setColorAt(0, dark ? rgb(0x1F4F55, 0.62) : rgb(0x2E8B6A, 0.24));
    wash.setColorAt(1, dark ? rgb(0x262D66, 0.5) : rgb(0x3B5BDB, 0.13));
    pen.round(x, y, r, 0.22 * h, 10, wash);
    y += 0.22 * h + 9;
    for (const double share : {0.95, 0.88, 0.92, 0.6, 0.84, 0.7}) {
        pen.capsule(x, y, share * r, 6, bar);
        y += 6 + 9;
    }
    // Ends the clip before the edge is drawn; the edge path is inset, so it still stays inside the
    // outline.
    painter.restore();

    // The edge, inside the outline.
    QLinearGradient edge(card.topLeft(), card.bottomLeft());
    edge.setColorAt(0, dark ? ink(true, 0.16) : ink(false, 0.08));
    edge.setColorAt(1, dark ? ink(true, 0.04) : ink(false, 0.04));
    QPainterPath inner;
    // Insetting by half a unit with radius 15.5 keeps the 1-wide stroke wholly inside the
    // 16-radius outline.
    inner.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 15.5, 15.5);
    painter.strokePath(inner, QPen(QBrush(edge), 1));
}

void GhostWindow::paint(QPainter *painter)
{
    // Without a window, a ratio of 1 is used.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1;
    // The layer is allocated in device pixels so that it stays sharp on high-density screens.
    QImage layer(QSizeF(width() * ratio, height() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A zero-sized item gives a null image, and nothing is painted.
    if (layer.isNull())
        return;
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    // The card is inset by shadowRoom on every side; a 400 × 300 item gives a 280 × 180 card at
    // (60, 60).
    const QRectF card(shadowRoom, shadowRoom, width() - 2 * shadowRoom, height() - 2 * shadowRoom);
    if (card.width() <= 0 || card.height() <= 0)
        return;
    QPainter on(&layer);
    on.setRenderHint(QPainter::Antialiasing);
    paintCard(on, card, m_dark);
    // Whole in its top 40 percent, gone below 93 percent, shadow included.
    QLinearGradient fade(card.topLeft(), card.bottomLeft());
    fade.setColorAt(0, Qt::black);
    fade.setColorAt(0.4, Qt::black);
    fade.setColorAt(0.93, Qt::transparent);
    // DestinationIn keeps the drawn pixels scaled by the fill's alpha, so the shadow fades along
    // with the card.
    on.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // The fill covers the whole item, so the part above the card keeps the first stop's opaque
    // black and everything past the 0.93 stop, including the shadow below the card, becomes
    // transparent.
    on.fillRect(QRectF(0, 0, width(), height()), fade);
    on.end();
    painter->drawImage(QRectF(0, 0, width(), height()), layer);
}
