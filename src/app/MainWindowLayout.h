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
    static constexpr QSizeF defaultSize{1324, 800};
    // The panels over the window. The palette hangs 90 below the top edge, centred; the activity
    // panel stands 44 below the top and 8 in from the trailing edge. The assistant's column is
    // centred over the window's full height and its card hangs 60 below the top; the input bar and
    // tab strip under the card take 112, so on a short window the card gives up height to keep
    // them in. Each card at its tallest: the lists scrolled at their caps.
    static constexpr double paletteTop = 90;
    static constexpr QSizeF paletteSize{560, 422};
    static constexpr double activityTop = 44;
    static constexpr double activityTrailing = 8;
    static constexpr QSizeF activitySize{340, 505};
    static constexpr double assistantTop = 60;
    static constexpr QSizeF assistantSize{520, 446};
    static constexpr double assistantFoot = 112;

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
    // Where each panel's card stands while the store shows it; placed whether shown or not, so a
    // closing panel leaves from where it stood.
    QRectF palette;
    QRectF assistant;
    QRectF activity;

    static MainWindowLayout compute(const MailStore &store, QSizeF window);
    // Where a new window opens in a screen's available area: the default size where it fits, else
    // the area, never below the minimum; centred, and its top-left corner never off the area.
    static QRectF openingFrame(QRectF available);

    friend bool operator==(const MainWindowLayout &, const MainWindowLayout &) = default;
};
