/*
 * Paints one depth's stickers for the welcome scene. Each sticker's artwork (tile, pill, star,
 * sparkle or dot) is drawn once into a padded image, then cached by id. Each frame, Motion gives
 * each sticker's progress, drift, tilt and swell. It flies out from the mark to its place, fading
 * in and growing with an overshoot. Only stickers whose depth matches this layer's and that the
 * layout placed are drawn.
 */
#include "StickerLayer.h"

#include "SceneColour.h"
#include "Motion.h"
#include "ProviderLogo.h"
#include "SoftShadow.h"
#include "SymbolMap.h"
#include "WelcomeLayout.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace SceneColour;

namespace {

// The pill label's font: 14 px, demi-bold, letters pulled 0.2 closer.
QFont pillFont()
{
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    return font;
}

// Tiles, sparkles, dots and the star are squares of their size. A pill is 34 high and as wide as
// its label needs.
QSizeF natural(const Sticker &sticker)
{
    if (sticker.kind != Sticker::Kind::pill)
        return {sticker.size, sticker.size};
    const double text = QFontMetricsF(pillFont()).horizontalAdvance(title(sticker.provider));
    // Pill width: a 5 inset, the 24 logo disc, an 8 gap, the text, then 14 on the right; paintPill
    // lays out the same spans.
    return {5 + 24 + 8 + text + 14, 34};
}

void paintTile(QPainter &p, const Sticker &s, const QRectF &box)
{
    const double size = s.size;
    const auto outline = [&](const QRectF &r) {
        QPainterPath path;
        // Round tiles are circles; others get corners of 0.29 of the width.
        const double radius = s.round ? r.width() / 2 : 0.29 * r.width();
        path.addRoundedRect(r, radius, radius);
        return path;
    };
    const QPainterPath shape = outline(box);
    // The shadow is tinted with the tile's own dark colour. A tile of size 40 gets a blur of 9.6
    // and a drop of 5.6.
    SoftShadow::paint(p, shape, rgb(s.bottom, 0.42), 0.24 * size, QPointF(0, 0.14 * size));
    QLinearGradient body(box.topLeft(), box.bottomRight());
    body.setColorAt(0, rgb(s.top));
    body.setColorAt(1, rgb(s.bottom));
    p.fillPath(shape, body);
    const QRectF inset = box.adjusted(0.05 * size, 0.05 * size, -0.05 * size, -0.05 * size);
    // The gloss covers the top 56 % of a rect inset by 5 % of the size, fading from white to
    // clear.
    QLinearGradient gloss(inset.center().x(), inset.top(), inset.center().x(), inset.top() + 0.56 * inset.height());
    gloss.setColorAt(0, white(0.42));
    gloss.setColorAt(1, white(0));
    p.fillPath(outline(inset), gloss);
    // The rim runs from bright white at the top, through almost nothing, to a tint of the bottom
    // colour, giving a lit edge.
    QLinearGradient rim(box.topLeft(), box.bottomLeft());
    rim.setColorAt(0, white(0.6));
    rim.setColorAt(0.5, white(0.05));
    rim.setColorAt(1, rgb(s.bottom, 0.4));
    p.strokePath(shape, QPen(QBrush(rim), 1));
    // The symbol takes 43 % of the tile. It is painted twice: a tinted copy 1 point lower as its
    // shadow, then white on top.
    const double glyph = 0.43 * size;
    const QRectF symbol(box.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph));
    SymbolMap::paint(p, symbol.translated(0, 1), s.symbol, rgb(s.bottom, 0.55), 1.25);
    SymbolMap::paint(p, symbol, s.symbol, Qt::white, 1.25);
}

void paintPill(QPainter &p, const Sticker &s, const QRectF &box, bool dark)
{
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    SoftShadow::paint(p, capsule, black(dark ? 0.55 : 0.12), 16, QPointF(0, 9));
    p.fillPath(capsule, dark ? rgb(0x1A1C24, 0.92) : QColor(Qt::white));
    QLinearGradient border(box.topLeft(), box.bottomLeft());
    border.setColorAt(0, dark ? white(0.26) : black(0.05));
    border.setColorAt(1, dark ? white(0.06) : black(0.1));
    QPainterPath inner;
    // The border is inset by half a pixel so the 1-wide stroke stays inside the capsule.
    const QRectF in = box.adjusted(0.5, 0.5, -0.5, -0.5);
    inner.addRoundedRect(in, in.height() / 2, in.height() / 2);
    p.strokePath(inner, QPen(QBrush(border), 1));
    // A 24-point disc 5 in from the left, centred vertically, holds a 15-point logo.
    const QRectF logo(box.left() + 5, box.center().y() - 12, 24, 24);
    QPainterPath disc;
    disc.addEllipse(logo);
    p.fillPath(disc, Qt::white);
    if (!dark) {
        QPainterPath ring;
        ring.addEllipse(logo.adjusted(0.25, 0.25, -0.25, -0.25));
        p.strokePath(ring, QPen(black(0.06), 0.5));
    }
    ProviderLogo::draw(p, QRectF(logo.center() - QPointF(7.5, 7.5), QSizeF(15, 15)), s.provider, black(0.5));
    p.setFont(pillFont());
    p.setPen(dark ? white(0.94) : rgb(0x1D1D1F));
    p.drawText(QRectF(logo.right() + 8, box.top(), box.right() - 14 - logo.right() - 8, box.height()),
               Qt::AlignLeft | Qt::AlignVCenter, title(s.provider));
}

void paintStar(QPainter &p, const QRectF &box)
{
    const double size = box.width();
    const QPainterPath star = StickerLayer::starPath(box);
    SoftShadow::paint(p, star, rgb(0xF59E0B, 0.45), 0.22 * size, QPointF(0, 0.12 * size));
    QLinearGradient gold(box.topLeft(), box.bottomLeft());
    gold.setColorAt(0, rgb(0xFFE27A));
    gold.setColorAt(1, rgb(0xF5A300));
    p.fillPath(star, gold);
    // Stroking with the same gradient thickens the star and rounds its points with the round join.
    p.strokePath(star, QPen(QBrush(gold), 0.13 * size, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    const QPointF centre = box.center();
    // The highlight is a smaller star, 78 % of the size and raised slightly, fading to clear
    // halfway down.
    QRectF small(QPointF(0, 0), box.size() * 0.78);
    small.moveCenter(centre - QPointF(0, 0.04 * size));
    QLinearGradient highlight(small.topLeft(), QPointF(small.left(), small.center().y()));
    highlight.setColorAt(0, white(0.55));
    highlight.setColorAt(1, white(0));
    p.fillPath(StickerLayer::starPath(small), highlight);
}

} // namespace

QPainterPath StickerLayer::starPath(const QRectF &box)
{
    QPainterPath path;
    // The centre sits slightly low, so the star looks balanced in its box.
    const QPointF c(box.center().x(), box.center().y() + 0.04 * box.height());
    const double outer = 0.46 * std::min(box.width(), box.height());
    const double inner = 0.47 * outer;
    // Ten vertices every 36°, starting straight up and alternating outer and inner radius. A box
    // of 30 gives radii 13.8 and about 6.49.
    for (int k = 0; k < 10; ++k) {
        const double angle = (-90 + 36 * k) * std::numbers::pi / 180;
        const double r = k % 2 == 0 ? outer : inner;
        const QPointF point(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        if (k == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

QPainterPath StickerLayer::sparklePath(const QRectF &box)
{
    QPainterPath path;
    const QPointF c = box.center();
    const double r = std::min(box.width(), box.height()) / 2;
    // Control points close to the centre pull the curves in, giving four thin points. A box of 18
    // has r = 9 and k = 1.44.
    const double k = 0.16 * r;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c.x() + k, c.y() - k, c.x() + r, c.y());
    path.quadTo(c.x() + k, c.y() + k, c.x(), c.y() + r);
    path.quadTo(c.x() - k, c.y() + k, c.x() - r, c.y());
    path.quadTo(c.x() - k, c.y() - k, c.x(), c.y() - r);
    path.closeSubpath();
    return path;
}

QImage StickerLayer::artwork(const Sticker &sticker, bool dark, double ratio)
{
    const QSizeF size = natural(sticker);
    // Room for the widest shadow: a tile's reaches 0.24 × size beyond an offset of 0.14 × size.
    const double pad = std::max(28.0, 0.5 * sticker.size);
    // The image is in device pixels: the padded size times the ratio.
    QImage image((QSizeF(size.width() + 2 * pad, size.height() + 2 * pad) * ratio).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(pad, pad), size);
    switch (sticker.kind) {
    case Sticker::Kind::tile:
        paintTile(p, sticker, box);
        break;
    case Sticker::Kind::pill:
        paintPill(p, sticker, box, dark);
        break;
    case Sticker::Kind::star:
        paintStar(p, box);
        break;
    case Sticker::Kind::sparkle: {
        const QPainterPath shape = sparklePath(box);
        SoftShadow::paint(p, shape, rgb(sticker.colour, dark ? 0.5 : 0.25), 6, QPointF());
        p.fillPath(shape, rgb(sticker.colour, dark ? 0.9 : 1));
        break;
    }
    case Sticker::Kind::dot: {
        QPainterPath shape;
        shape.addEllipse(box);
        SoftShadow::paint(p, shape, rgb(sticker.colour, 0.6), 4, QPointF());
        p.fillPath(shape, rgb(sticker.colour));
        break;
    }
    }
    return image;
}

void StickerLayer::setDepth(int depth)
{
    // The layer draws only stickers whose Depth value (0 far, 1 mid, 2 near) equals this.
    if (depth == m_depth)
        return;
    m_depth = depth;
    emit changed();
    update();
}

void StickerLayer::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const WelcomeLayout layout(size());
    const QHash<int, QPointF> &placed = places();
    const double t = sceneTime();
    const double scale0 = layout.stickerScale();
    const QPointF origin = layout.markCentre();
    // Drawn a little sharper than needed, so the overshoot and the swell stay crisp.
    const double ratio = (window() ? window()->effectiveDevicePixelRatio() : 1) * 1.5;
    for (const Sticker &sticker : Sticker::all()) {
        // Stickers the layout dropped have no place and are skipped.
        if (int(sticker.depth) != m_depth || !placed.contains(sticker.id))
            continue;
        const Motion m(sticker, t);
        const double p = m.progress;
        // Reaches full opacity at p = 0.625; at p = 0 it is 0 and the sticker is skipped.
        const double opacity = 1 - std::pow(1 - std::min(1.6 * p, 1.0), 3);
        if (opacity <= 0)
            continue;
        // Cubic ease-out from the mark to the place.
        const double travel = 1 - std::pow(1 - p, 3);
        // Starts at 40 % of the layout scale. With back(0.5) = 1.0625, the factor at p = 0.5 is
        // 0.4 + 0.6375 = 1.0375, a slight overshoot; the pill swell multiplies on top.
        const double scale = scale0 * (0.4 + 0.6 * Motion::back(p)) * m.pulse;
        const QPointF place = placed.value(sticker.id);
        // The drift is added after the travel, so it applies in flight as well as at rest.
        const QPointF at = origin + (place - origin) * travel + QPointF(m.dx, m.dy);
        auto art = m_art.find(sticker.id);
        // Artwork is built on first draw with the theme and ratio of that moment, and then reused
        // by id.
        if (art == m_art.end())
            art = m_art.insert(sticker.id, artwork(sticker, dark(), ratio));
        const QSizeF extent = art->deviceIndependentSize();
        painter->save();
        painter->translate(at);
        // The resting rotation plus the idle rock, turned about the sticker's centre since the
        // image is drawn centred.
        painter->rotate(sticker.rotation + m.tilt);
        painter->scale(scale, scale);
        painter->setOpacity(opacity);
        painter->drawImage(QRectF(QPointF(-extent.width() / 2, -extent.height() / 2), extent), *art);
        painter->restore();
    }
}
