#pragma once

#include "MailStore.h"

#include <QRectF>
#include <QSizeF>

// Where the main window's columns stand, from the store's numbers (sidebar mode, sidebar and list
// widths, settings) and the window's size. A column that is not shown has an empty rectangle.
struct MainWindowLayout {
    // Width of the account rail and of the collapsed sidebar rail.
    static constexpr double railWidth = 76;
    // Margins of the content column (the leading one only without a left column), and the gap
    // between the list and the reading card.
    static constexpr double contentMargin = 6;
    static constexpr double columnGap = 6;
    // Hit strip of a resize handle, and how far it sits past its pane's trailing edge, which
    // centres it on the seam (sidebar) or on the gap (list).
    static constexpr double handleWidth = 10;
    static constexpr double sidebarHandleShift = 5;
    static constexpr double listHandleShift = 8;
    static constexpr QSizeF minimumSize{658, 560};

    MailStore::SidebarMode mode = MailStore::SidebarMode::full;
    QRectF rail;
    QRectF sidebar;
    QRectF sidebarHandle;
    QRectF collapsedRail;
    QRectF content;
    // Inside the content column: the mail section's list and reading card, or a side panel.
    QRectF list;
    QRectF listHandle;
    QRectF detail;
    QRectF panel;
    // The sidebar floating over the content at the leading edge, the window's full height, while the
    // store asks for it and no docked sidebar stands there.
    QRectF floatingSidebar;

    static MainWindowLayout compute(const MailStore &store, QSizeF window);

    friend bool operator==(const MainWindowLayout &, const MainWindowLayout &) = default;
};
