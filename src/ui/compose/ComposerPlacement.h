#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Where a composer window opens: over the main window, each further open composer 24 points right of
// and below the one before, so that none hides another; centred on the screen without a main window.
// Nothing is clamped to the screen. Qt's coordinates (y grows downward).
namespace ComposerPlacement {

inline constexpr QSizeF size{680, 600};
inline constexpr QSizeF minimumSize{520, 420};
// How far each composer already open moves the next one right and down.
inline constexpr double step = 24;

// The top-left corner of a new composer when `openBefore` composers are open, over the frame of the
// main window (none when there is no main window) on `screen`'s available area.
QPointF topLeft(const std::optional<QRectF> &mainFrame, const QRectF &screen, int openBefore);

} // namespace ComposerPlacement
