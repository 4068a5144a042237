#pragma once

#include "DropItem.h"
#include "DropPlacement.h"

#include <QQuickItem>

#include <functional>

// Opens a drop-down at a control's label: the rows are taken at that moment, so a menu always
// shows the state of when it opened.
namespace DropMenu {

// Nothing opens when the control is disabled or its label is not in a window. The least width is
// the larger of `minWidth` and, with `matchWidth`, the label's width.
// `onClose` runs once the drop-down has closed.
bool open(QQuickItem *label, const std::function<QList<DropItem>()> &items, double minWidth, bool matchWidth,
          DropPlacement::Alignment alignment, std::function<void()> onClose = {});

} // namespace DropMenu
