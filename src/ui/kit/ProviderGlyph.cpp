/*
 * Chooses and draws the mark for an account's provider, as a QML item and as a static routine that
 * ProviderBadge also calls. mark() decides between the provider's logo and a tinted mail icon, and
 * draw() renders that choice into any box. The item paints into its full width and height, so size
 * only sets the implicit size.
 */
#include "ProviderGlyph.h"

#include "IconImage.h"
#include "ProviderLogo.h"
#include "WorkspaceTintColors.h"

#include <QPainter>

ProviderGlyph::ProviderGlyph(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

ProviderGlyph::Mark ProviderGlyph::mark(ProviderKind kind, std::int64_t colorIndex)
{
    // Every non-IMAP kind gets its own logo. Only IMAP accounts are told apart, by a tint derived
    // from colorIndex.
    if (kind != ProviderKind::imap)
        return {kind, std::nullopt};
    return {std::nullopt, WorkspaceTintColors::accountTint(colorIndex)};
}

void ProviderGlyph::draw(QPainter &painter, const QRectF &box, ProviderKind kind, std::int64_t colorIndex)
{
    const Mark chosen = mark(kind, colorIndex);
    if (chosen.logo)
        ProviderLogo::draw(painter, box, *chosen.logo, QColor());
    else
        IconImage::paint(painter, box, u"mail-01"_qs, WorkspaceTintColors::ink(chosen.tint.value_or(WorkspaceTint::blue)), 1);
}

void ProviderGlyph::paint(QPainter *painter)
{
    // An unrecognised provider string falls back to IMAP and so draws the tinted mail icon.
    const ProviderKind kind = enumFromRawValue<ProviderKind>(m_provider).value_or(ProviderKind::imap);
    draw(*painter, QRectF(0, 0, width(), height()), kind, m_colorIndex);
}

void ProviderGlyph::setProvider(const QString &value)
{
    if (m_provider == value)
        return;
    m_provider = value;
    update();
    emit changed();
}

void ProviderGlyph::setColorIndex(qint64 value)
{
    if (m_colorIndex == value)
        return;
    m_colorIndex = value;
    update();
    emit changed();
}

void ProviderGlyph::setSize(qreal value)
{
    if (m_size == value)
        return;
    m_size = value;
    setImplicitSize(m_size, m_size);
    update();
    emit changed();
}
