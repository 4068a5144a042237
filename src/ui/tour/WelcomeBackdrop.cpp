/*
 * Paints the welcome page's backdrop by stacking full-size fills: a flat base, a wash, a glow, a
 * vignette in dark mode only, and grain. The wash and glow are placed from a WelcomeLayout built
 * at the item's current size, so they follow the ghost window and the mark. The item repaints on
 * every width or height change and when dark flips, and it accepts no mouse buttons.
 */
#include "WelcomeBackdrop.h"

#include "SceneColour.h"
#include "SetupGrain.h"
#include "WelcomeLayout.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

using namespace SceneColour;

WelcomeBackdrop::WelcomeBackdrop(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void WelcomeBackdrop::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
    update();
}

void WelcomeBackdrop::paint(QPainter *painter)
{
    const double w = width();
    const double h = height();
    // h1 keeps divisions finite at zero height; big and small are the longer and shorter sides and
    // set the gradient radii.
    const double h1 = std::max(h, 1.0);
    const double big = std::max(w, h1);
    const double small = std::min(w, h1);
    const WelcomeLayout layout({w, h});
    const QRectF ghost = layout.ghost();
    const QRectF all(0, 0, w, h);

    painter->fillRect(all, rgb(m_dark ? 0x07080C : 0xF7F7F4));

    // Centres are fractions of the height (at least 1), so a zero height still has finite centres.
    QRadialGradient wash(QPointF(w / 2, ghost.top() / h1 * h), 0.6 * big);
    wash.setColorAt(0, m_dark ? rgb(0x1C2B5E, 0.75) : rgb(0xDCE6FF));
    wash.setColorAt(0.5, m_dark ? rgb(0x111A38, 0.38) : rgb(0xEEF1FB, 0.7));
    wash.setColorAt(1, m_dark ? rgb(0x07080C, 0) : rgb(0xF7F7F4, 0));
    painter->fillRect(all, wash);

    // The ghost's bottom edge minus 18 is where the mark's centre sits. The radius scales with the
    // mark, so a 92-side mark gives 331.2.
    QRadialGradient glow(QPointF(w / 2, (ghost.bottom() - 18) / h1 * h), 3.6 * layout.markSide());
    glow.setColorAt(0, rgb(0x2F6BFF, m_dark ? 0.2 : 0.1));
    glow.setColorAt(1, rgb(0x2F6BFF, 0));
    painter->fillRect(all, glow);

    if (m_dark) {
        // Clear inside 0.45 × small, darkening to 0.45 black at 0.85 × big.
        const double outer = 0.85 * big;
        QRadialGradient vignette(QPointF(w / 2, h / 2), outer);
        // The clear stop as a fraction of the radius: at 1000 × 700 the outer radius is 850 and
        // the stop is 315 / 850 ≈ 0.37.
        vignette.setColorAt(std::clamp(0.45 * small / outer, 0.0, 1.0), QColor(0, 0, 0, 0));
        vignette.setColorAt(1, rgb(0x000000, 0.45));
        painter->fillRect(all, vignette);
    }

    // save and restore keep the grain's opacity and composition mode from carrying over into later
    // painting on this painter.
    painter->save();
    painter->setOpacity(m_dark ? 0.05 : 0.035);
    painter->setCompositionMode(m_dark ? QPainter::CompositionMode_Plus : QPainter::CompositionMode_Multiply);
    painter->fillRect(all, QBrush(SetupGrain::image()));
    painter->restore();
}
