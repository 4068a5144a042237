#pragma once

#include "DropItem.h"

#include <QQuickItem>
#include <QQuickWindow>

// The context menu of a side panel's row, opened at a point of the row.
namespace PanelMenu {

// False when nothing opened (the item is in no window).
bool open(const QList<DropItem> &items, QQuickItem *over, double x, double y);

} // namespace PanelMenu
