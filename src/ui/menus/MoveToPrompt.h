#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

class MailStore;
class QWindow;

// The "Move To…" command: the move destinations of the mail in hand as a drop-down at the pointer,
// or near the top of the window when the pointer is elsewhere.
namespace MoveToPrompt {

// Shows nothing without a focused message; otherwise moves the action targets where the user picks.
void ask(MailStore &store, QWindow *keyWindow);

// Where the drop-down hangs: at the pointer inside the window's frame (or without a window), else
// 110 points left of the frame's middle and 90 below its top.
QRectF anchor(const std::optional<QRectF> &frame, QPointF pointer);

} // namespace MoveToPrompt
