#include "DropPlacement.h"

#include <algorithm>

namespace DropPlacement {

namespace {

constexpr double gap = 5;        // between anchor and card
constexpr double screenEdge = 8; // room kept to the frame when measuring
constexpr double sideInset = 4;  // the card's least distance to the frame's sides

} // namespace

Side side(const QRectF &anchor, const QRectF &frame, double naturalHeight)
{
    const double below = frame.bottom() - (anchor.bottom() + gap) - screenEdge;
    const double above = anchor.top() - gap - frame.top() - screenEdge;
    const bool up = below < above && below < naturalHeight;
    // A page takes the room its side has, so a long context menu shows its last rows whole instead
    // of scrolling them out under a fixed ceiling.
    return {up, std::max(up ? above : below, 120.0)};
}

bool trailing(const QRectF &anchor, const QRectF &frame, double pageWidth, Alignment alignment)
{
    switch (alignment) {
    case Alignment::leading: return false;
    case Alignment::trailing: return true;
    case Alignment::automatic: return anchor.left() + pageWidth > frame.right() - screenEdge;
    }
    return false;
}

QRectF panel(const QRectF &anchor, const QRectF &frame, const QSizeF &largest, bool above, bool isTrailing)
{
    const QSizeF size(largest.width() + 2 * margin, largest.height() + 2 * margin);
    const double cardLeft = isTrailing ? anchor.right() - largest.width() : anchor.left();
    // The right edge wins when the card cannot keep its inset on both sides.
    const double x = std::min(frame.right() - sideInset - largest.width() - margin,
                              std::max(cardLeft - margin, frame.left() + sideInset - margin));
    const double y = above ? anchor.top() - gap + margin - size.height() : anchor.bottom() + gap - margin;
    return {QPointF(x, y), size};
}

} // namespace DropPlacement
