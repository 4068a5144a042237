/*
 * Opens the shared drop-down with a "Move To" header over the Move menu rows for the store's
 * action targets. `anchor` decides where the drop-down hangs: at the pointer when it is inside the
 * window frame or there is no window, otherwise at a fixed spot near the frame's top.
 */
#include "MoveToPrompt.h"

#include "Dropdown.h"
#include "MailStore.h"
#include "MoveMenu.h"

#include <QCursor>
#include <QWindow>

namespace {

constexpr double promptWidth = 220;
constexpr double leftOfMiddle = 110;
constexpr double belowTop = 90;

} // namespace

namespace MoveToPrompt {

QRectF anchor(const std::optional<QRectF> &frame, QPointF pointer)
{
    QPointF at = pointer;
    if (frame && !frame->contains(pointer))
        at = QPointF(frame->center().x() - leftOfMiddle, frame->top() + belowTop);
    // The anchor is a 1 × 2 rectangle whose bottom edge sits at the point.
    return QRectF(at.x(), at.y() - 2, 1, 2);
}

void ask(MailStore &store, QWindow *keyWindow)
{
    if (!store.focused())
        return;
    const std::optional<QRectF> frame = keyWindow ? std::optional<QRectF>(keyWindow->frameGeometry()) : std::nullopt;
    QList<DropItem> rows{DropItem::header(u"Move To"_qs)};
    rows.append(MoveMenu::items(store.navigation().actionTargets(), store));
    Dropdown::shared().show(rows, anchor(frame, QCursor::pos()), keyWindow, promptWidth, DropPlacement::Alignment::leading);
}

} // namespace MoveToPrompt
