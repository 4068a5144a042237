/*
 * Computes the welcome screen's geometry from the window size alone. Each measure scales with the
 * window height and is clamped to a fixed range, and `blockHeight` adds them up from the ghost
 * window down to the button. `ghost` centres that block vertically between the top and bottom
 * bands, and `markCentre` and `textTop` are both placed from the ghost's bottom edge.
 */
#include "WelcomeLayout.h"

#include <algorithm>

namespace {

// The band the block is centred in.
constexpr double bandTop = 44;
constexpr double bandBottom = 64;
// The mark overlaps the ghost window's bottom edge by this much.
constexpr double markInset = 18;
constexpr double textGap = 30;
constexpr double providerGap = 12;
constexpr double buttonHeight = 46;

// Low when `x` is at most `low`, high when above `high`.
double clamped(double x, double low, double high)
{
    return x <= low ? low : (x > high ? high : x);
}

} // namespace

double WelcomeLayout::headlineSize() const
{
    return clamped(0.052 * m_size.height(), 30, 46);
}

double WelcomeLayout::providerLineSize() const
{
    return clamped(0.0195 * m_size.height(), 13.5, 16.5);
}

double WelcomeLayout::buttonGap() const
{
    return clamped(0.042 * m_size.height(), 24, 40);
}

double WelcomeLayout::markSide() const
{
    return clamped(0.15 * m_size.height(), 92, 134);
}

double WelcomeLayout::ghostHeight() const
{
    return clamped(0.4 * m_size.height(), 200, 420);
}

double WelcomeLayout::ghostWidth() const
{
    // Example: a 1200×700 window gives a ghost height of 280, so the width is min(600, 448) = 448.
    return std::min(m_size.width() / 2, 1.6 * ghostHeight());
}

double WelcomeLayout::blockHeight() const
{
    // At height 700 this is 262 + 52.5 + 30 + 44.408 + 12 + 19.11 + 29.4 + 46 = 495.418.
    return (ghostHeight() - markInset) + markSide() / 2 + textGap + 1.22 * headlineSize() + providerGap
           + 1.4 * providerLineSize() + buttonGap() + buttonHeight;
}

QRectF WelcomeLayout::ghost() const
{
    // At 1200×700 the top is (592 − 495.418) / 2 ≈ 48.29, so the ghost starts at y ≈ 92.29. A
    // block taller than the space left between the bands starts at the band top and runs past the
    // bottom.
    const double top = std::max(0.0, (m_size.height() - bandTop - bandBottom - blockHeight()) / 2);
    return {(m_size.width() - ghostWidth()) / 2, bandTop + top, ghostWidth(), ghostHeight()};
}

QPointF WelcomeLayout::markCentre() const
{
    return {m_size.width() / 2, ghost().bottom() - markInset};
}

double WelcomeLayout::textTop() const
{
    return ghost().bottom() - markInset + markSide() / 2 + textGap;
}
