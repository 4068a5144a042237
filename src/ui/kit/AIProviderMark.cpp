/*
 * Maps each AI provider to a badge colour, an optional tint and a symbol name, and paints that
 * style as an 18-point rounded square centred in a box. The QML item keeps a provider string and a
 * dark flag, parses the string back into a provider and hands both to the same static draw on each
 * paint. Callers that paint outside QML can use draw directly.
 */
#include "AIProviderMark.h"

#include "SymbolMap.h"

#include <QPainter>
#include <QPainterPath>

// A provider whose tint is nullopt has its symbol drawn in draw's secondary colour, which follows
// the dark flag.
AIProviderMark::Style AIProviderMark::style(AIProvider provider)
{
    const QString sparkles = u"sparkles"_qs;
    switch (provider) {
    case AIProvider::apple: return {QColor(52, 55, 73), QColor(237, 231, 253), u"apple.logo"_qs};
    case AIProvider::openAI: return {QColor(0, 116, 94), QColor(221, 246, 239), sparkles};
    case AIProvider::anthropic: return {std::nullopt, QColor(255, 240, 231), sparkles};
    case AIProvider::gemini: return {std::nullopt, QColor(238, 244, 255), sparkles};
    case AIProvider::grok: return {QColor(52, 55, 73), QColor(232, 233, 240), sparkles};
    case AIProvider::custom: return {QColor(40, 90, 176), QColor(238, 244, 255), u"slider.horizontal.3"_qs};
    case AIProvider::ollama: return {QColor(120, 69, 40), QColor(255, 240, 231), sparkles};
    case AIProvider::claudeCode: return {std::nullopt, QColor(255, 240, 231), sparkles};
    case AIProvider::codex: return {std::nullopt, QColor(241, 235, 255), sparkles};
    case AIProvider::opencode: return {QColor(104, 73, 163), QColor(241, 235, 255), sparkles};
    case AIProvider::antigravity: return {std::nullopt, QColor(238, 244, 255), sparkles};
    case AIProvider::off: return {std::nullopt, Qt::transparent, u"circle.slash"_qs};
    }
    // Reached only for a value outside the enumeration's cases; its clear badge makes draw colour
    // it the way it colours "off".
    return {std::nullopt, Qt::transparent, sparkles};
}

void AIProviderMark::draw(QPainter &painter, const QRectF &box, AIProvider provider, bool dark)
{
    const Style s = style(provider);
    // The badge keeps its 18-point size whatever the box: a 40 x 40 box at the origin, centred on
    // (20, 20), gives the square (11, 11, 18, 18).
    const QRectF square(box.center() - QPointF(9, 9), QSizeF(18, 18));
    QPainterPath badge;
    badge.addRoundedRect(square, 4, 4);
    // Saving first keeps the antialiasing hint from outliving this call on the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(badge, s.badge);
    // The platform's secondary label colour. The badges are pale in both appearances, so only the
    // clear badge of "off" takes the dark appearance's light grey; on a pale badge it would vanish.
    const bool onDark = dark && s.badge.alpha() == 0;
    const QColor secondary = onDark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
    // A 12-point semibold symbol fills about 13 points of its 14-point frame.
    SymbolMap::paint(painter, QRectF(square.center() - QPointF(6.5, 6.5), QSizeF(13, 13)), s.symbol,
                     s.tint.value_or(secondary), 1.25);
    painter.restore();
}

AIProviderMark::AIProviderMark(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(18, 18);
}

// Equal values return early, so no repaint or changed signal follows; both properties share that
// one signal.
void AIProviderMark::setProvider(const QString &value)
{
    if (m_provider == value)
        return;
    m_provider = value;
    update();
    emit changed();
}

void AIProviderMark::setDark(bool value)
{
    if (m_dark == value)
        return;
    m_dark = value;
    update();
    emit changed();
}

void AIProviderMark::paint(QPainter *painter)
{
    // A provider string that names no case is drawn as "off": a clear badge with the circle.slash
    // symbol.
    draw(*painter, QRectF(0, 0, width(), height()),
         enumFromRawValue<AIProvider>(m_provider).value_or(AIProvider::off), m_dark);
}
