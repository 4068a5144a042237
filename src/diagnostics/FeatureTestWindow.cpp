/*
 * Exercises the column layout through windowColumns. Settings request sidebar and list widths,
 * setWindowWidth changes the window size, and each check reads back the widths and sidebar mode
 * that the store derives. The run starts at 1324 wide with the sidebar expanded and the reader
 * shown, narrows to 980, 658 and 820, and ends at 1324 with the default sidebar and list widths
 * written back. The order matters, because floating and collapsed state carry over from one step
 * to the next.
 */
#include "FeatureTest.h"

#include "MailStore.h"

namespace {

// Names a sidebar mode for check detail text; a value outside the three cases gives an empty
// string.
QString modeName(MailStore::SidebarMode mode)
{
    switch (mode) {
    case MailStore::SidebarMode::full:
        return u"full"_qs;
    case MailStore::SidebarMode::icons:
        return u"icons"_qs;
    case MailStore::SidebarMode::hidden:
        return u"hidden"_qs;
    }
    return QString();
}

// What the reader keeps beside the sidebar, the list and the two dividers.
double readerWidth(const MailStore &store)
{
    // Example: the window width minus the sidebar, the list and the dividers' 12 and 6, so 1324 −
    // 340 − 520 − 18 gives 446.
    return store.windowColumns().windowWidth() - store.windowColumns().sidebarWidth() - store.listWidth() - 12 - 6;
}

} // namespace

// The limits of the sidebar and list drags, the room the reader keeps, and how the sidebar folds, floats
// and comes back as the window narrows and widens, driven through the window width alone.
void FeatureTest::windowWidths(MailStore &store)
{
    using Mode = MailStore::SidebarMode;
    // width(v) returns a detail callback that prints v as it was when check was called.
    const auto width = [](double value) { return [value] { return QString::number(value); }; };
    // mode, by contrast, reads the sidebar mode at the time the detail is produced.
    const auto mode = [&store] { return modeName(store.sidebarMode()); };

    store.windowColumns().setWindowWidth(1324);
    store.changeSettings([](AppSettings &settings) { settings.sidebarCollapsed = false; });
    store.changeSettings([](AppSettings &settings) { settings.readerHidden = false; });

    // 50 and 900 lie outside the sidebar limits, so the stored width must clamp to 228 and to 340.
    store.changeSettings([](AppSettings &settings) { settings.sidebarWidth = 50; });
    check(u"Sidebar can't be dragged narrower than its limit"_qs, store.windowColumns().sidebarWidth() == 228,
          width(store.windowColumns().sidebarWidth()));
    store.changeSettings([](AppSettings &settings) { settings.sidebarWidth = 900; });
    check(u"Sidebar can't be dragged wider than its limit"_qs, store.windowColumns().sidebarWidth() == 340,
          width(store.windowColumns().sidebarWidth()));
    // 100 must clamp up to 260, while 2000 need only end at 520 or below, because the window may
    // hold the list narrower.
    store.changeSettings([](AppSettings &settings) { settings.listWidth = 100; });
    check(u"List can't be dragged narrower than its limit"_qs, store.listWidth() == 260, width(store.listWidth()));
    store.changeSettings([](AppSettings &settings) { settings.listWidth = 2000; });
    check(u"List can't be dragged wider than its limit"_qs, store.listWidth() <= 520, width(store.listWidth()));
    store.windowColumns().setWindowWidth(980);
    // 379.5 leaves half a point of rounding below the 380 that the later check reserves for the
    // reader.
    check(u"A wide list never squeezes the reader in a small window"_qs, readerWidth(store) >= 379.5,
          width(readerWidth(store)));
    // During a drag the live width governs the list, and passing nullopt ends the drag.
    store.windowColumns().setLiveListWidth(400);
    check(u"The width follows the drag while it happens"_qs, store.listWidth() <= 400, width(store.listWidth()));
    store.windowColumns().setLiveListWidth(std::nullopt);
    store.windowColumns().setWindowWidth(658);
    // At 658 wide, the list plus 380 for the reader and 18 for the dividers must fit, with half a
    // point of slack.
    check(u"The smallest window still fits the list and the reader"_qs,
          store.listWidth() + 380 + 12 + 6 <= store.windowColumns().windowWidth() + 0.5, width(store.listWidth()));
    check(u"A narrow window puts the sidebar away by itself"_qs, store.sidebarMode() != Mode::full);
    store.windowColumns().toggleSidebar();
    check(u"Show Sidebar in a narrow window opens it over the list"_qs,
          store.windowColumns().sidebarFloating() && store.sidebarMode() != Mode::full);

    store.setSelection(MailboxSelection::starred());
    // Floating is cleared first, so the widening checks start from a docked sidebar.
    store.windowColumns().setSidebarFloating(false);
    store.windowColumns().setWindowWidth(1324);
    check(u"A wide window brings the sidebar back"_qs, store.sidebarMode() == Mode::full);
    store.windowColumns().toggleSidebar();
    check(u"Hide Sidebar hides it"_qs, store.sidebarMode() != Mode::full && !store.windowColumns().sidebarFloating());
    store.windowColumns().toggleSidebar();
    check(u"Show Sidebar shows it"_qs, store.sidebarMode() == Mode::full);
    // hideSidebar and showSidebar are expected to fold the sidebar to icons and expand it again,
    // unlike toggleSidebar, which the checks above expect to hide it fully.
    store.windowColumns().hideSidebar();
    check(u"Collapsing keeps the sidebar as icons, not gone"_qs, store.sidebarMode() == Mode::icons, mode);
    store.windowColumns().showSidebar();
    check(u"Expanding brings icons and names back"_qs, store.sidebarMode() == Mode::full, mode);
    store.windowColumns().setWindowWidth(820);
    check(u"A medium window folds the sidebar to icons by itself"_qs, store.sidebarMode() == Mode::icons, mode);
    store.windowColumns().toggleSidebar();
    check(u"Expand in a medium window opens the full sidebar over the list"_qs,
          store.windowColumns().sidebarFloating());

    store.windowColumns().setSidebarFloating(false);
    store.windowColumns().setWindowWidth(1324);
    // The reader is put away at full width so that the next narrowing can be compared with the 820
    // step above.
    store.windowColumns().toggleReader();
    check(u"The reading pane can be put away"_qs, store.settings().readerHidden);
    store.windowColumns().setWindowWidth(820);
    check(u"With the reader away the full sidebar fits a medium window"_qs, store.sidebarMode() == Mode::full, mode);
    store.windowColumns().toggleReader();
    check(u"…and comes back with one click"_qs, !store.settings().readerHidden);

    store.windowColumns().setWindowWidth(1324);
    store.windowColumns().setWindowWidth(1324);
    // A default-constructed AppSettings supplies the default widths, which undoes the drags above.
    store.changeSettings([](AppSettings &settings) { settings.sidebarWidth = AppSettings().sidebarWidth; });
    store.changeSettings([](AppSettings &settings) { settings.listWidth = AppSettings().listWidth; });
}
