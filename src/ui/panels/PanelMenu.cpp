/*
 * Opens the shared dropdown as a menu at a point of an item, in that item's window.
 */
#include "PanelMenu.h"

#include "Dropdown.h"

namespace {
constexpr double menuWidth = 220;
}

bool PanelMenu::open(const QList<DropItem> &items, QQuickItem *over, double x, double y)
{
    if (!over || !over->window())
        return false;
    // The point is mapped to global coordinates and given as a one-pixel rectangle, so the menu's
    // leading edge starts there.
    const QPointF at = over->mapToGlobal(QPointF(x, y));
    Dropdown::shared().show(items, QRectF(at, QSizeF(1, 1)), over->window(), menuWidth,
                            DropPlacement::Alignment::leading);
    // Success is judged by whether the shared dropdown holds a model after show.
    return Dropdown::shared().model() != nullptr;
}
