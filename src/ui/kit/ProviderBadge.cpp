/*
 * Draws a provider glyph on a disc with a ring and a cheap shadow, both as a QML item and as a
 * static routine other painters can call. Every layout rectangle comes from geometry(), which both
 * the implicit size and draw() use, so the item and its drawing agree for any disc size. Each
 * property setter funnels into changedBy(), which resizes, repaints and emits the single changed
 * signal that every property notifies with, including the derived help and accessible name.
 * Painting reads the raw provider string through kind(), so an unrecognised value still draws, as
 * the generic IMAP mark.
 */
#include "ProviderBadge.h"

#include "ProviderGlyph.h"

#include <QPainter>
#include <QPainterPath>

ProviderBadge::ProviderBadge(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // No setter runs for the default 16-unit disc, so the implicit size is set here; it starts at
    // 22 by 22.
    const Geometry parts = geometry(m_size);
    setImplicitSize(parts.item.width(), parts.item.height());
}

ProviderBadge::Geometry ProviderBadge::geometry(double size)
{
    // The margin holds everything drawn outside the disc. For size 16 the margin is 1.5 + 1 + 0.5
    // = 3 and the item is 22 by 22. The disc is (3, 3, 16, 16), the glyph is 10.56 across and
    // centred on (11, 11), and the ring is (1.5, 1.5, 19, 19).
    const double margin = ringWidth + shadowBlur + shadowOffset;
    const QRectF disc(margin, margin, size, size);
    const double glyph = size * glyphScale;
    return {QSizeF(size + 2 * margin, size + 2 * margin), disc,
            QRectF(disc.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
            disc.adjusted(-ringWidth, -ringWidth, ringWidth, ringWidth)};
}

QColor ProviderBadge::discColor(const Palette &palette)
{
    return palette.isDark ? QColor::fromRgbF(0.16f, 0.16f, 0.16f) : QColor(Qt::white);
}

QString ProviderBadge::help(ProviderKind kind, const QString &accountName)
{
    // Both texts take the provider title from title(kind); only the joiner differs, and here it is
    // a spaced middle dot.
    return title(kind) + u" \u00b7 "_qs + accountName;
}

QString ProviderBadge::accessibleName(ProviderKind kind, const QString &accountName)
{
    return title(kind) + u" account "_qs + accountName;
}

void ProviderBadge::draw(QPainter &painter, const Palette &palette, ProviderKind kind, std::int64_t colorIndex,
                         double size)
{
    const Geometry parts = geometry(size);
    // restore() undoes the pen and brush changes before the glyph is drawn, so neither the glyph
    // nor the caller's painter sees them.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Blur needs the GPU backend; a translucent disc a little larger and lower stands in for it.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.12f));
    // With size 16 the shadow ellipse is the ring grown by 1, giving (0.5, 0.5, 21, 21), then
    // moved down 0.5. Its bottom meets the item's edge at 22, so nothing is clipped.
    painter.drawEllipse(parts.ring.adjusted(-shadowBlur, -shadowBlur, shadowBlur, shadowBlur)
                            .translated(0, shadowOffset));
    painter.setBrush(palette.card);
    // Order matters: the ring in the card colour covers the shadow, then the disc covers the
    // ring's middle, leaving a visible band of ring 1.5 wide.
    painter.drawEllipse(parts.ring);
    painter.setBrush(discColor(palette));
    painter.drawEllipse(parts.disc);
    painter.restore();
    ProviderGlyph::draw(painter, parts.glyph, kind, colorIndex);
}

void ProviderBadge::paint(QPainter *painter)
{
    draw(*painter, m_pal, kind(), m_colorIndex, m_size);
}

ProviderKind ProviderBadge::kind() const
{
    // An unknown or empty provider string falls back to the generic IMAP kind instead of failing.
    return enumFromRawValue<ProviderKind>(m_provider).value_or(ProviderKind::imap);
}

QString ProviderBadge::help() const
{
    return help(kind(), m_accountName);
}

QString ProviderBadge::accessibleName() const
{
    return accessibleName(kind(), m_accountName);
}

void ProviderBadge::changedBy()
{
    const Geometry parts = geometry(m_size);
    // Recomputed for every property, though only size changes the geometry. The shared changed
    // signal also makes QML reread help and accessibleName.
    setImplicitSize(parts.item.width(), parts.item.height());
    update();
    emit changed();
}

void ProviderBadge::setPal(const Palette &value)
{
    // Equal values return early, so bindings see no spurious change and no repaint is queued.
    if (m_pal == value)
        return;
    m_pal = value;
    changedBy();
}

void ProviderBadge::setProvider(const QString &value)
{
    if (m_provider == value)
        return;
    m_provider = value;
    changedBy();
}

void ProviderBadge::setColorIndex(qint64 value)
{
    if (m_colorIndex == value)
        return;
    m_colorIndex = value;
    changedBy();
}

void ProviderBadge::setAccountName(const QString &value)
{
    if (m_accountName == value)
        return;
    m_accountName = value;
    changedBy();
}

void ProviderBadge::setSize(qreal value)
{
    if (m_size == value)
        return;
    m_size = value;
    changedBy();
}
