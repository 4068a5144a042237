/*
 * Works out the width of the sidebar and list columns and the sidebar's mode. It reads the window
 * width, the settings and any width being dragged live. The setters store values through
 * assignAndTell. The layout and sidebar actions write settings through the outlet, so each width
 * is computed again from the state held at the time.
 */
#include "WindowColumns.h"

#include "Assigned.h"

#include <algorithm>

namespace {

// Widths of the window's columns, in points.
constexpr double railWidth = 76;
constexpr double sidebarMin = 228;
constexpr double sidebarMax = 340;
constexpr double listMin = 260;
constexpr double listMax = 520;
constexpr double readerMin = 380;
constexpr double columnSpacing = 12;
constexpr double readerSpacing = 6;

} // namespace

WindowColumns::WindowColumns(Source source, Outlet outlet) : m_source(source), m_outlet(std::move(outlet)) {}

void WindowColumns::setLiveSidebarWidth(std::optional<double> value)
{
    assignAndTell(m_outlet.changed, Field::liveSidebarWidth, m_liveSidebarWidth, value);
}

void WindowColumns::setLiveListWidth(std::optional<double> value)
{
    assignAndTell(m_outlet.changed, Field::liveListWidth, m_liveListWidth, value);
}

void WindowColumns::setWindowWidth(double value)
{
    assignAndTell(m_outlet.changed, Field::windowWidth, m_windowWidth, value);
}

void WindowColumns::setSidebarFloating(bool value)
{
    assignAndTell(m_outlet.changed, Field::sidebarFloating, m_sidebarFloating, value);
}

double WindowColumns::mailColumnsNeed() const
{
    const AppSettings &settings = m_source.settings;
    // Example: with the reader hidden or the wide layout, the mail columns need 260 + 12 = 272;
    // otherwise they need 260 + 12 + 6 + 380 = 658.
    if (settings.readerHidden || settings.layout == MailLayout::wide)
        return listMin + columnSpacing;
    return listMin + columnSpacing + readerSpacing + readerMin;
}

WindowColumns::SidebarMode WindowColumns::sidebarMode() const
{
    const AppSettings &settings = m_source.settings;
    const double need = mailColumnsNeed();
    const double fullSidebar = settings.showRail ? sidebarMin + railWidth : sidebarMin;
    // Example: rail shown, reader visible. The full sidebar needs 228 + 76 + 658 = 962, so a
    // 1000-wide window gets full. An 800-wide window gets icons (800 ≥ 658 + 76 = 734), and a
    // 700-wide one gets hidden.
    if (!settings.sidebarCollapsed && m_windowWidth >= fullSidebar + need)
        return SidebarMode::full;
    if (m_windowWidth >= need + railWidth)
        return SidebarMode::icons;
    return SidebarMode::hidden;
}

double WindowColumns::sidebarWidth() const
{
    const AppSettings &settings = m_source.settings;
    // A width being dragged overrides the saved one.
    const double wish = m_liveSidebarWidth.value_or(settings.sidebarWidth);
    const double room = m_windowWidth - mailColumnsNeed() - (settings.showRail ? railWidth : 0);
    const double limit = std::clamp(room, sidebarMin, sidebarMax);
    // Example: a 1200-wide window, rail shown, reader visible has room 466, capped to 340, so a
    // wish of 300 stays 300. At 900 wide the room is 166, raised to 228, so any wish gives 228.
    return std::min(limit, std::max(wish, sidebarMin));
}

double WindowColumns::listWidth() const
{
    const AppSettings &settings = m_source.settings;
    const double wish = m_liveListWidth.value_or(settings.listWidth);
    double share = 0;
    switch (sidebarMode()) {
    case SidebarMode::full:
        share = sidebarWidth() + (settings.showRail ? railWidth : 0);
        break;
    case SidebarMode::icons:
        share = railWidth;
        break;
    case SidebarMode::hidden:
        break;
    }
    // Example: a full sidebar of 300 plus the 76 rail in a 1200-wide window leaves 1200 − 376 −
    // 380 − 12 − 6 = 426, so a wish of 500 becomes 426.
    const double limit =
        std::clamp(m_windowWidth - share - readerMin - columnSpacing - readerSpacing, listMin, listMax);
    return std::min(limit, std::max(wish, listMin));
}

bool WindowColumns::isWide() const
{
    // The wide layout counts only in the rail's mail section.
    return m_source.settings.layout == MailLayout::wide && m_source.rail == RailSection::mail;
}

void WindowColumns::applyLayout(MailLayout layout)
{
    m_outlet.changeSettings([layout](AppSettings &settings) { settings.layout = layout; });
    m_outlet.closeWideReader();
    // Focus collapses the sidebar and compact turns on compact mode; every layout shows the reader
    // again.
    const bool collapsed = layout == MailLayout::focus;
    const bool compact = layout == MailLayout::compact;
    m_outlet.changeSettings([collapsed](AppSettings &settings) { settings.sidebarCollapsed = collapsed; });
    m_outlet.changeSettings([compact](AppSettings &settings) { settings.compactMode = compact; });
    m_outlet.changeSettings([](AppSettings &settings) { settings.readerHidden = false; });
}

void WindowColumns::showSidebar()
{
    const double fullSidebar = m_source.settings.showRail ? sidebarMin + railWidth : sidebarMin;
    // This is the fit test of sidebarMode's full case. Too narrow a window floats the sidebar
    // instead of uncollapsing it.
    if (m_windowWidth >= fullSidebar + mailColumnsNeed()) {
        m_outlet.changeSettings([](AppSettings &settings) { settings.sidebarCollapsed = false; });
        setSidebarFloating(false);
    } else {
        setSidebarFloating(true);
    }
}

void WindowColumns::hideSidebar()
{
    // Hiding a floating sidebar only ends the float and leaves the collapsed setting as it was.
    if (m_sidebarFloating) {
        setSidebarFloating(false);
        return;
    }
    m_outlet.changeSettings([](AppSettings &settings) { settings.sidebarCollapsed = true; });
}

void WindowColumns::toggleSidebar()
{
    // A sidebar shown full or floating counts as shown; icons or hidden count as not.
    if (sidebarMode() == SidebarMode::full || m_sidebarFloating)
        hideSidebar();
    else
        showSidebar();
}

void WindowColumns::toggleReader()
{
    m_outlet.changeSettings([](AppSettings &settings) { settings.readerHidden = !settings.readerHidden; });
}
