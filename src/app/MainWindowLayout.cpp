/*
 * Places the main window on a screen and computes its column rectangles: compute lays out the left
 * columns first, then the overlay cards, then splits the content column by rail section and layout
 * setting. A rectangle left unassigned stays an empty QRectF.
 */
#include "MainWindowLayout.h"

#include <algorithm>

QRectF MainWindowLayout::openingFrame(QRectF available)
{
    // Example: on a 1280×720 area the default 1324×800 bounds to 1280×720; on 600×500 it bounds to
    // 600×500, then expands to 658×560, larger than the area.
    const QSizeF size = defaultSize.boundedTo(available.size()).expandedTo(minimumSize);
    const QPointF centred = available.center() - QPointF(size.width() / 2, size.height() / 2);
    // A frame larger than the area would centre past its left or top, so the corner is held to the
    // area's edge and the frame runs off the right or bottom instead.
    return {QPointF(std::max(available.left(), centred.x()), std::max(available.top(), centred.y())), size};
}

MainWindowLayout MainWindowLayout::compute(const MailStore &store, QSizeF window)
{
    MainWindowLayout layout;
    const AppSettings &settings = store.settings();
    const double height = window.height();
    layout.mode = store.sidebarMode();

    double left = 0;
    switch (layout.mode) {
    case MailStore::SidebarMode::full:
        if (settings.showRail) {
            layout.rail = QRectF(0, 0, railWidth, height);
            left = railWidth;
        }
        layout.sidebar = QRectF(left, 0, store.windowColumns().sidebarWidth(), height);
        left = layout.sidebar.right();
        // Example: a 240-wide sidebar after the 76 rail ends at 316; the handle spans 311 to 321,
        // centred on the seam.
        layout.sidebarHandle = QRectF(left - handleWidth + sidebarHandleShift, 0, handleWidth, height);
        break;
    case MailStore::SidebarMode::icons:
        layout.collapsedRail = QRectF(0, 0, railWidth, height);
        left = railWidth;
        break;
    case MailStore::SidebarMode::hidden:
        break;
    }

    if (store.windowColumns().sidebarFloating() && layout.mode != MailStore::SidebarMode::full)
        layout.floatingSidebar = QRectF(0, 0, store.windowColumns().sidebarWidth(), height);

    const double width = window.width();
    layout.palette = QRectF(QPointF((width - paletteSize.width()) / 2, paletteTop), paletteSize);
    layout.activity = QRectF(QPointF(width - activityTrailing - activitySize.width(), activityTop), activitySize);
    layout.assistant = QRectF((width - assistantSize.width()) / 2, assistantTop, assistantSize.width(),
                              std::clamp(height - assistantTop - assistantFoot, 0.0, assistantSize.height()));

    // In the full and icons modes left already sits past a column, so only the hidden mode adds a
    // leading margin.
    const double leading = layout.mode == MailStore::SidebarMode::hidden ? contentMargin : 0;
    layout.content = QRectF(left + leading, contentMargin, width - left - leading - contentMargin,
                            height - 2 * contentMargin);

    const QRectF &c = layout.content;
    // The list column, or the list card of a rail section's panel, which shares its width.
    const QRectF list(c.x(), c.y(), store.listWidth(), c.height());
    const QRectF listHandle(list.right() - handleWidth + listHandleShift, c.y(), handleWidth, c.height());
    if (store.rail() != RailSection::mail) {
        layout.panel = layout.content;
        layout.listHandle = listHandle;
    } else if (settings.layout == MailLayout::wide) {
        (store.windowState().wideReaderOpen() ? layout.detail : layout.list) = layout.content;
    } else if (settings.readerHidden) {
        layout.list = layout.content;
    } else {
        layout.list = list;
        layout.listHandle = listHandle;
        // The reading card takes everything from the gap after the list to the content's right
        // edge.
        const double detailX = layout.list.right() + columnGap;
        layout.detail = QRectF(detailX, c.y(), c.right() - detailX, c.height());
    }
    return layout;
}
