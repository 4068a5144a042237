/*
 * Works out the welcome page's geometry from its size. Type, mark, gaps and ghost window scale
 * with the height inside fixed bounds. The block made of the ghost, the overlapping mark, the
 * headline, the provider line and the button is centred vertically between the bands.
 * placeStickers sets stickers beside that block in rank order, trying a few vertical shifts for
 * each, and keeps the first spot that stays on the page, clears the text lines and lights(), and
 * keeps a gap from every sticker placed before it.
 */
#include "WelcomeLayout.h"

#include "Sticker.h"

#include <algorithm>
#include <cmath>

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
    // For example, headlineSize at height 700 gives 0.052 × 700 = 36.4, which lies inside [30, 46]
    // and is kept.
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
    // The ghost is at most half the width and at most 1.6 times its height; at height 700 it is
    // 280 high and min(w / 2, 448) wide.
    return std::min(m_size.width() / 2, 1.6 * ghostHeight());
}

double WelcomeLayout::blockHeight() const
{
    // At height 700: 262 + 52.5 + 30 + 44.408 + 12 + 19.11 + 29.4 + 46 ≈ 495.4.
    return (ghostHeight() - markInset) + markSide() / 2 + textGap + 1.22 * headlineSize() + providerGap
           + 1.4 * providerLineSize() + buttonGap() + buttonHeight;
}

QRectF WelcomeLayout::ghost() const
{
    // At height 700 the top is (700 − 44 − 64 − 495.4) / 2 ≈ 48.3, so the ghost starts near 92.3.
    // A block taller than the space stays pinned just under bandTop instead of rising into it.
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

double WelcomeLayout::stickerScale() const
{
    // The smaller of the two ratios wins, and a 760 × 1180 page gives 1.
    return clamped(std::min(m_size.height() / 760, m_size.width() / 1180), 0.84, 1.22);
}

namespace {

// Pills first, then the glossy tiles, the star, the optional tiles, the sparkles and the dots.
int placementRank(const Sticker &sticker)
{
    switch (sticker.kind) {
    case Sticker::Kind::pill:
        return 0;
    case Sticker::Kind::tile:
        return sticker.optional ? 3 : 1;
    case Sticker::Kind::star:
        return 2;
    case Sticker::Kind::sparkle:
        return 4;
    case Sticker::Kind::dot:
        return 5;
    }
    // Reached only for a kind value outside the listed cases, which then sorts with the dots.
    return 5;
}

} // namespace

QHash<int, QPointF> WelcomeLayout::placeStickers() const
{
    const double w = m_size.width();
    const double scale = stickerScale();
    // clear is the distance from the centre line past the ghost's side. room is the band stickers
    // spread over, at least 60 wide; at width 1200 with a 448-wide ghost, clear is 254 and room is
    // 300.
    const double clear = ghostWidth() / 2 + 30;
    const double room = std::max(clear + 60, w / 2 - 46) - clear;
    const double hs = headlineSize();
    const double ss = providerLineSize();
    const double headlineHalf = std::min(7.9 * hs, w / 2 - 40);
    const double providerHalf = std::min(19.5 * ss, w / 2 - 40);
    const double text = textTop();
    const double topY = std::max(58.0, ghost().top() - 26);
    const double bottomY = text + 1.22 * hs + providerGap + 1.4 * ss + buttonGap() + buttonHeight + 6;
    const double headlineTop = text - 10;
    const double headlineBottom = text + 1.22 * hs + providerGap;
    const double providerTop = headlineBottom;
    const double providerBottom = providerTop + 1.4 * ss + 10;

    QList<Sticker> order = Sticker::all();
    // Ties within a rank go by id, which makes the placement the same on every run.
    std::stable_sort(order.begin(), order.end(), [](const Sticker &a, const Sticker &b) {
        const int ra = placementRank(a);
        const int rb = placementRank(b);
        return ra != rb ? ra < rb : a.id < b.id;
    });

    QHash<int, QPointF> places;
    QList<QRectF> placed;
    for (const Sticker &sticker : std::as_const(order)) {
        // Optional stickers appear only when the side band is at least 150 wide.
        if (sticker.optional && room < 150)
            continue;
        const bool pill = sticker.kind == Sticker::Kind::pill;
        // A pill's width comes from its title's length: a 5-letter title at scale 1 gives a
        // half-width of (39 + 50) / 2 = 44.5. Pills are 34 × scale high.
        const double hw = pill ? scale * (title(sticker.provider).size() * 7.8 + 50) / 2 : scale * sticker.size / 2;
        const double hh = pill ? 17 * scale : scale * sticker.size / 2;
        const bool small = sticker.kind == Sticker::Kind::sparkle || sticker.kind == Sticker::Kind::dot;
        const double gap = small ? 8 : 14;
        static const QList<int> shifts{0, 1, -1, 2, -2};
        // Sparkles and dots get a single try at their own spot; larger stickers may also shift one
        // or two steps down or up.
        const QList<int> tries = small ? QList<int>{0} : shifts;
        // f spreads the sticker across the room, and v spreads it between the top and bottom
        // limits.
        const double d0 = clear + room * sticker.f;
        const double y0 = topY + sticker.v * (bottomY - topY);
        for (const int c : tries) {
            const double y = y0 + c * (hh + 10);
            const double top = y - hh;
            const double bottom = y + hh;
            double d = d0;
            // Beside a text line, pushed out until it clears the line by 22.
            if (bottom > headlineTop && top < headlineBottom)
                d = std::max(d, hw + headlineHalf + 22);
            if (bottom > providerTop && top < providerBottom)
                d = std::max(d, hw + providerHalf + 22);
            // A sticker pushed so far out that it would come within 10 of the page edge drops this
            // try.
            if (hw + d >= w / 2 - 10)
                continue;
            const double x = w / 2 + sticker.side * d;
            const QRectF rect(x - hw, top, 2 * hw, 2 * hh);
            if (top < 34 || bottom > bottomY + 30)
                continue;
            if (rect.adjusted(-16, -16, 16, 16).intersects(lights()))
                continue;
            const bool crowded = std::any_of(placed.cbegin(), placed.cend(), [&](const QRectF &other) {
                return other.adjusted(-gap, -gap, gap, gap).intersects(rect);
            });
            if (crowded)
                continue;
            // The first try that fits wins. A sticker with no fitting try gets no entry in the
            // returned hash.
            places.insert(sticker.id, QPointF(x, y));
            placed.append(rect);
            break;
        }
    }
    return places;
}
