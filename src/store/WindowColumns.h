#pragma once

#include "AppSettings.h"
#include "MailLayout.h"
#include "RailSection.h"

#include <functional>
#include <optional>

// The main window's columns: how the sidebar shows, how wide it and the list are, and what the layout
// commands change. The saved widths and switches are the settings'; the window's width, a width being
// dragged and a floating sidebar live here and are never saved.
//
// Invariants:
// - the sidebar is full only when it is not collapsed and fits beside the mail's columns, as icons when
//   the rail fits beside them, else hidden;
// - a width being dragged stands in for the saved one until the drag ends;
// - the sidebar is 228 to 340 points wide and never wider than the room the mail's columns leave; the
//   list is 260 to 520 points and leaves the reader its 380 where the window has them;
// - showing the sidebar un-collapses it where it fits and floats it over the window where it does not;
//   hiding a floating sidebar only lands it, its collapsed setting untouched;
// - every change of this part's own state is told once, by field; a setting changes only through the
//   outlet.
class WindowColumns {
public:
    enum class SidebarMode { full, icons, hidden };
    enum class Field { windowWidth, liveSidebarWidth, liveListWidth, sidebarFloating, count };

    // What the columns read of the store. Both outlive the part.
    struct Source {
        const AppSettings &settings;
        const RailSection &rail;
    };
    // What the columns have the store do.
    struct Outlet {
        std::function<void(const std::function<void(AppSettings &)> &)> changeSettings;
        // A layout chosen afresh closes the message opened in the list's place.
        std::function<void()> closeWideReader;
        std::function<void(Field)> changed;
    };

    WindowColumns(Source source, Outlet outlet);

    const std::optional<double> &liveSidebarWidth() const { return m_liveSidebarWidth; }
    void setLiveSidebarWidth(std::optional<double> value);
    const std::optional<double> &liveListWidth() const { return m_liveListWidth; }
    void setLiveListWidth(std::optional<double> value);
    const double &windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double value);
    const bool &sidebarFloating() const { return m_sidebarFloating; }
    void setSidebarFloating(bool value);

    SidebarMode sidebarMode() const;
    double sidebarWidth() const;
    double listWidth() const;
    // The list takes the reader's place: the wide layout while the mail shows.
    bool isWide() const;
    void applyLayout(MailLayout layout);
    void showSidebar();
    void hideSidebar();
    void toggleSidebar();
    void toggleReader();

private:
    // The width the list and reader need beside the sidebar.
    double mailColumnsNeed() const;

    Source m_source;
    Outlet m_outlet;
    std::optional<double> m_liveSidebarWidth;
    std::optional<double> m_liveListWidth;
    double m_windowWidth{1324};
    bool m_sidebarFloating{false};
};
