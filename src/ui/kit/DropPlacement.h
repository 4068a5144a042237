#pragma once

#include <QRectF>

// Which side of its anchor a drop-down opens on and where its panel goes, in Qt's screen
// coordinates (y grows downwards). The card keeps 5 points from its anchor and 4 from the sides
// of the visible frame; the panel has a 26-point margin round the card for its shadow.
namespace DropPlacement {

enum class Alignment { automatic, leading, trailing };

struct Side {
    bool above = false;
    double maxHeight = 520;
};

// Above only when the room below is smaller than the room above and than the page's natural height;
// the page may be as tall as the room on its side, and at least 120 points.
Side side(const QRectF &anchor, const QRectF &frame, double naturalHeight);

// Lines up with the anchor's trailing edge: always, never, or when the leading placement would
// come within 8 points of the frame's right edge.
bool trailing(const QRectF &anchor, const QRectF &frame, double pageWidth, Alignment alignment);

// The panel's rectangle for the largest page the drop-down can show.
QRectF panel(const QRectF &anchor, const QRectF &frame, const QSizeF &largest, bool above, bool trailing);

// The margin round the card inside the panel.
constexpr double margin = 26;

} // namespace DropPlacement
