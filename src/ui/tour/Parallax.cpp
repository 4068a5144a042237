/*
 * Maps a hover position to a −1 … 1 target and springs the pointer towards it, frame by frame.
 * shift() turns that pointer into each layer's offset.
 */
#include "Parallax.h"

#include <algorithm>
#include <array>

QPointF Parallax::shift(int layer, QPointF pointer)
{
    // Points per unit of pointer, across and down, from the ghost window to the near stickers.
    static constexpr std::array<std::array<double, 2>, 5> factors{
        {{4, 3}, {5, 3.5}, {10, 7}, {11, 7.7}, {19, 13.3}}};
    // An out-of-range layer takes the nearest end of the table. For example, NearStickers at
    // pointer (0.5, −1) moves by (−9.5, 13.3).
    const auto [across, down] = factors[std::size_t(std::clamp(layer, 0, int(factors.size()) - 1))];
    return {-across * pointer.x(), -down * pointer.y()};
}

void Parallax::setStill(bool still)
{
    if (still == m_still)
        return;
    m_still = still;
    emit stillChanged();
}

void Parallax::hover(double x, double y, double width, double height)
{
    if (m_still)
        return;
    // Sizes are floored at 1, so an empty page does not divide by zero.
    m_target = {2 * (x / std::max(width, 1.0) - 0.5), 2 * (y / std::max(height, 1.0) - 0.5)};
    emit moved();
}

void Parallax::leave()
{
    if (m_still)
        return;
    m_target = {};
    emit moved();
}

void Parallax::advance(double seconds)
{
    if (!moving())
        return;
    m_x = m_x.after(m_target.x(), response, dampingFraction, seconds);
    m_y = m_y.after(m_target.y(), response, dampingFraction, seconds);
    if (!moving()) {
        // Snapping exactly onto the target with no speed keeps moving() false until the target
        // changes.
        m_x = {m_target.x(), 0};
        m_y = {m_target.y(), 0};
    }
    emit moved();
}
