/*
 * Opens the shared Dropdown at a label's rectangle in global coordinates, building the rows at the
 * moment of opening.
 */
#include "DropMenu.h"

#include "Dropdown.h"

#include <QQuickWindow>

namespace DropMenu {

bool open(QQuickItem *label, const std::function<QList<DropItem>()> &items, double minWidth, bool matchWidth,
          DropPlacement::Alignment alignment, std::function<void()> onClose)
{
    if (!label || !label->isEnabled() || !label->window())
        return false;
    const QPointF topLeft = label->mapToGlobal(QPointF(0, 0));
    const QRectF anchor(topLeft, QSizeF(label->width(), label->height()));
    // With matchWidth, a label 120 wide and minWidth 0 give a least width of 120.
    Dropdown::shared().show(items(), anchor, label->window(), std::max(minWidth, matchWidth ? anchor.width() : 0.0),
                            alignment, std::move(onClose));
    // Success is read from whether the shared drop-down holds a model after show.
    return Dropdown::shared().model() != nullptr;
}

} // namespace DropMenu
