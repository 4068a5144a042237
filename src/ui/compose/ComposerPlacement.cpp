/*
 * Centres the fixed composer size over the main frame, or over the screen, to place a new
 * composer.
 */
#include "ComposerPlacement.h"

namespace ComposerPlacement {

QPointF topLeft(const std::optional<QRectF> &mainFrame, const QRectF &screen, int openBefore)
{
    const QPointF half(size.width() / 2, size.height() / 2);
    if (!mainFrame)
        return screen.center() - half;
    // With two open before: main centre minus (340, 300), plus (48, 48).
    return mainFrame->center() - half + QPointF(step * openBefore, step * openBefore);
}

} // namespace ComposerPlacement
