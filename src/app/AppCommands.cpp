/*
 * Builds, once at construction, a flat list of menu entries, each holding its menu name, id,
 * shortcut glyphs and closures for title, enabled, checked and action, all reading or changing the
 * store when called. Menus are read by filtering that list by menu name in build order, and
 * shortcuts by collecting the entries that have glyphs. Commands run by id through trigger, which
 * refuses dividers, submenus, disabled entries and those the focused text owns. Quit and the
 * welcome tour depend on callbacks set after construction and stay disabled until then.
 */
#include "AppCommands.h"

#include "CommandKeys.h"
#include "LabelPrompt.h"
#include "MailStore.h"
#include "MessageExport.h"
#include "MoveToPrompt.h"
#include "RawSourceWindow.h"
#include "SettingsOpener.h"
#include "SnoozeMenu.h"
#include "StarToggle.h"

#include <QGuiApplication>
#include <QVariantMap>

#include <algorithm>

// One row of the table; title, enabled and checked are closures, so items() reads the current
// store state on every call rather than a value fixed at build time.
struct AppCommands::Entry {
    QString menu;
    QString id;
    std::function<QString()> title;
    QString glyphs;
    Kind kind = Kind::button;
    std::function<bool()> enabled;
    std::function<bool()> checked;
    std::function<void()> run;
};

namespace {

// Position 0 is all tabs together and 1 to 4 are the categories, so the cycle wraps over five
// positions.
constexpr int tabPositions = 5;

} // namespace

AppCommands::AppCommands(MailStore &store, LabelPrompt &labelPrompt, MessageExport &messageExport)
    : m_store(store), m_labelPrompt(labelPrompt), m_export(messageExport)
{
    build();
}

AppCommands::~AppCommands() = default;

const QStringList &AppCommands::menuNames()
{
    static const QStringList names{u"File"_qs, u"Edit"_qs, u"View"_qs, u"Layout"_qs, u"Appearance"_qs,
                                   u"Mailbox"_qs, u"Message"_qs, u"Help"_qs};
    return names;
}

int AppCommands::cycledTab(int position, int step)
{
    // The inner modulo can be negative for a backward step, so adding tabPositions and taking the
    // modulo again keeps the result in 0 to 4: position 0 with step -1 gives -1, then 4; position
    // 4 with step 1 gives 0.
    return ((position + step) % tabPositions + tabPositions) % tabPositions;
}

void AppCommands::cycleTab(int step)
{
    // Maps the store's scope onto the cycle: all tabs is 0, otherwise the category's raw value
    // plus one, the inverse of the setCategory call below.
    const int now = m_store.listScope().allTabs() ? 0 : int(m_store.listScope().category()) + 1;
    const int next = cycledTab(now, step);
    if (next == 0)
        m_store.setAllTabs(true);
    else
        m_store.setCategory(InboxCategory(next - 1));
}

void AppCommands::goTo(int selectionCase)
{
    // Switches to the mail rail first, and only when another section is showing, before the
    // unified mailbox is selected.
    if (m_store.rail() != RailSection::mail)
        m_store.setRail(RailSection::mail);
    m_store.setSelection(*MailboxSelection::unified(MailboxSelection::Case(selectionCase)));
}

void AppCommands::build()
{
    // Every closure built below keeps a reference to the store and runs later, so the store must
    // outlive this object.
    MailStore &store = m_store;
    const auto always = [] { return true; };
    const auto never = [] { return false; };
    const auto focused = [&store] { return store.focusedID().has_value(); };
    // Wraps a constant title in the closure form Entry expects; the text is copied into the
    // closure.
    const auto fixed = [](const QString &text) { return [text] { return text; }; };
    const auto add = [this](Entry entry) { m_entries.push_back(std::move(entry)); };
    // Plain commands get a fixed title and are never checked; dividers are never enabled and run
    // nothing, and find skips them.
    const auto button = [&](const QString &menu, const QString &id, const QString &title, const QString &glyphs,
                            std::function<void()> run, std::function<bool()> enabled) {
        add({menu, id, fixed(title), glyphs, Kind::button, std::move(enabled), never, std::move(run)});
    };
    const auto divider = [&](const QString &menu) {
        add({menu, QString(), fixed(QString()), QString(), Kind::divider, never, never, [] {}});
    };
    // Returns an action that hands the edit to the store's changeSettings when the command runs,
    // not when it is built.
    const auto changeSettings = [&store](std::function<void(AppSettings &)> change) {
        return [&store, change] { store.changeSettings(change); };
    };

    button(u"File"_qs, u"newMessage"_qs, u"New Message"_qs, u"\u2318N"_qs,
           [&store] { store.compose(ComposeRequest::Kind::new_, std::nullopt); }, always);
    button(u"File"_qs, u"addAccount"_qs, u"Add Account\u2026"_qs, QString(),
           [&store] { store.windowState().setShowAddAccount(true); }, always);
    button(u"File"_qs, u"settings"_qs, u"Settings\u2026"_qs, u"\u2318,"_qs, [] { SettingsOpener::open(); }, always);
    // Closing the window only hides it, and not every desktop has a tray to quit from.
    divider(u"File"_qs);
    button(u"File"_qs, u"quit"_qs, u"Quit"_qs, u"\u2318Q"_qs,
           [this] {
               // Quit is enabled only after setQuit; the run closure checks again, so an empty
               // callback is never called.
               if (m_quit)
                   m_quit();
           },
           [this] { return bool(m_quit); });
    // The tour opens anew on its first page, also after it was finished.
    button(u"Help"_qs, u"welcomeTour"_qs, u"Show Welcome Tour"_qs, QString(),
           [this] {
               if (m_openTour)
                   m_openTour();
           },
           [this] { return bool(m_openTour); });

    // Undo and delete belong to the focused text first; redo and the clipboard commands only ever to text.
    button(u"Edit"_qs, u"undo"_qs, u"Undo"_qs, u"\u2318Z"_qs, [&store] { store.undoNewest(); }, always);
    // Redo and the clipboard commands run nothing: trigger refuses them through textOnly, and they
    // are here so the menu can list them with their shortcuts.
    button(u"Edit"_qs, u"redo"_qs, u"Redo"_qs, u"\u21e7\u2318Z"_qs, [] {}, always);
    divider(u"Edit"_qs);
    button(u"Edit"_qs, u"cut"_qs, u"Cut"_qs, u"\u2318X"_qs, [] {}, always);
    button(u"Edit"_qs, u"copy"_qs, u"Copy"_qs, u"\u2318C"_qs, [] {}, always);
    button(u"Edit"_qs, u"paste"_qs, u"Paste"_qs, u"\u2318V"_qs, [] {}, always);
    button(u"Edit"_qs, u"pasteAndMatchStyle"_qs, u"Paste and Match Style"_qs, u"\u2325\u21e7\u2318V"_qs, [] {}, always);
    button(u"Edit"_qs, u"selectAll"_qs, u"Select All"_qs, u"\u2318A"_qs, [] {}, always);
    divider(u"Edit"_qs);
    button(u"Edit"_qs, u"searchEverywhere"_qs, u"Search Everywhere\u2026"_qs, u"\u2318K"_qs,
           [&store] {
               store.windowState().setPaletteStartsWithCommands(false);
               store.windowState().setShowPalette(true);
           },
           always);
    button(u"Edit"_qs, u"commands"_qs, u"Commands\u2026"_qs, u"\u21e7\u2318K"_qs,
           [&store] {
               store.windowState().setPaletteStartsWithCommands(true);
               store.windowState().setShowPalette(true);
           },
           always);

    // A floating sidebar collapses whatever the mode; a collapsed or hidden one that does not float expands.
    add({u"View"_qs, u"sidebar"_qs,
         [&store] {
             // The title is computed on each read, so the menu names the action the toggle would
             // take now.
             const bool expands =
                 store.sidebarMode() != MailStore::SidebarMode::full && !store.windowColumns().sidebarFloating();
             return expands ? u"Expand Sidebar"_qs : u"Collapse Sidebar to Icons"_qs;
         },
         u"\u2303\u2318S"_qs, Kind::button, always, never, [&store] { store.windowColumns().toggleSidebar(); }});
    add({u"View"_qs, u"readingPane"_qs,
         [&store] { return store.settings().readerHidden ? u"Show Reading Pane"_qs : u"Hide Reading Pane"_qs; },
         u"\u2325\u2318R"_qs, Kind::button, always, never, [&store] { store.windowColumns().toggleReader(); }});
    button(u"View"_qs, u"assistant"_qs, u"WrenfieldAI"_qs, u"\u2318J"_qs,
           [&store] { store.windowState().setShowAssistant(!store.showAssistant()); }, always);
    button(u"View"_qs, u"activity"_qs, u"Activity"_qs, QString(),
           [&store] { store.windowState().setShowActivity(!store.windowState().showActivity()); }, always);
    // A toggle: its checked closure mirrors compactMode, and running it flips that setting through
    // the store.
    add({u"View"_qs, u"compactMode"_qs, fixed(u"Compact Mode"_qs), QString(), Kind::toggle, always,
         [&store] { return store.settings().compactMode; },
         changeSettings([](AppSettings &settings) { settings.compactMode = !settings.compactMode; })});
    // Submenu entries carry the submenu's name as id, and items() of that name lists its contents;
    // trigger refuses them.
    add({u"View"_qs, u"Layout"_qs, fixed(u"Layout"_qs), QString(), Kind::submenu, always, never, [] {}});
    add({u"View"_qs, u"Appearance"_qs, fixed(u"Appearance"_qs), QString(), Kind::submenu, always, never, [] {}});
    divider(u"View"_qs);

    const std::pair<MailLayout, QString> layouts[] = {{MailLayout::columns, u"Columns"_qs},
                                                      {MailLayout::wide, u"Wide List"_qs},
                                                      {MailLayout::compact, u"Compact"_qs},
                                                      {MailLayout::focus, u"Focus"_qs}};
    for (const auto &[layout, title] : layouts) {
        // Ids are "layout." followed by the layout's raw value; each closure copies the layout by
        // init-capture because the array is local to build and gone by the time the entries run.
        add({u"Layout"_qs, u"layout."_qs + rawValue(layout),
             fixed(title), QString(), Kind::choice, always,
             [&store, layout = layout] { return store.settings().layout == layout; },
             [&store, layout = layout] { store.windowColumns().applyLayout(layout); }});
    }
    const std::pair<AppearanceMode, QString> appearances[] = {
        {AppearanceMode::light, u"Light"_qs}, {AppearanceMode::dark, u"Dark"_qs}, {AppearanceMode::system, u"Same as the System"_qs}};
    for (const auto &[mode, title] : appearances) {
        // Appearance entries are buttons whose checked state is always false, unlike the layout
        // choices.
        add({u"Appearance"_qs, u"appearance."_qs + rawValue(mode),
             fixed(title), QString(), Kind::button, always, never, changeSettings([mode = mode](AppSettings &settings) {
                 // A fixed look turns the custom colours off; following the system keeps them.
                 if (mode != AppearanceMode::system)
                     settings.customColours = false;
                 settings.appearance = mode;
             })});
    }
    add({u"Appearance"_qs, u"customColours"_qs, fixed(u"Custom Colours"_qs), QString(), Kind::toggle, always,
         [&store] { return store.settings().customColours; },
         changeSettings([](AppSettings &settings) { settings.customColours = !settings.customColours; })});

    button(u"Mailbox"_qs, u"checkMail"_qs, u"Check for Mail"_qs, u"\u21e7\u2318N"_qs, [&store] { store.checkMail(false); },
           always);
    button(u"Mailbox"_qs, u"markAllRead"_qs, u"Mark All as Read"_qs, u"\u2325\u21e7\u2318C"_qs,
           [&store] { store.organiser().markAllRead(); }, always);
    divider(u"Mailbox"_qs);
    using Case = MailboxSelection::Case;
    // Each tuple is a selection case, command id, title and number-key shortcut; goTo receives the
    // case as an int.
    const std::tuple<Case, QString, QString, QString> places[] = {
        {Case::allInboxes, u"go.allInboxes"_qs, u"All Inboxes"_qs, u"\u23181"_qs},
        {Case::starred, u"go.starred"_qs, u"Starred"_qs, u"\u23182"_qs},
        {Case::allSent, u"go.allSent"_qs, u"Sent"_qs, u"\u23183"_qs},
        {Case::allDrafts, u"go.allDrafts"_qs, u"Drafts"_qs, u"\u23184"_qs},
        {Case::vips, u"go.vips"_qs, u"VIPs"_qs, u"\u23185"_qs}};
    for (const auto &[place, id, title, glyphs] : places)
        button(u"Mailbox"_qs, id, title, glyphs, [this, place = place] { goTo(int(place)); }, always);
    divider(u"Mailbox"_qs);
    button(u"Mailbox"_qs, u"nextTab"_qs, u"Next Smart Inbox Tab"_qs, u"\u2303\u21e5"_qs, [this] { cycleTab(1); }, always);
    button(u"Mailbox"_qs, u"previousTab"_qs, u"Previous Smart Inbox Tab"_qs, u"\u2303\u21e7\u21e5"_qs,
           [this] { cycleTab(-1); }, always);

    button(u"Message"_qs, u"reply"_qs, u"Reply"_qs, u"\u2318R"_qs,
           [&store] {
               // A draft is opened for editing, not answered.
               const MessageSummary *message = store.focused();
               // Both the message's own flag and a drafts-role folder count as a draft; otherwise
               // it is answered with replyInline(false), the call Reply All makes with true.
               if (message && (message->isDraft || store.role(*message) == FolderRole::drafts))
                   store.drafter().editDraft(message->id);
               else
                   store.replyInline(false);
           },
           focused);
    button(u"Message"_qs, u"replyAll"_qs, u"Reply All"_qs, u"\u21e7\u2318R"_qs, [&store] { store.replyInline(true); },
           focused);
    button(u"Message"_qs, u"forward"_qs, u"Forward"_qs, u"\u21e7\u2318F"_qs,
           [&store] { store.compose(ComposeRequest::Kind::forward, store.focusedID()); }, focused);
    divider(u"Message"_qs);
    // These stay enabled with nothing focused, unlike Reply, Reply All and Forward, which use the
    // focused check.
    button(u"Message"_qs, u"archive"_qs, u"Archive"_qs, u"\u2303\u2318A"_qs,
           [&store] { store.move(std::nullopt, FolderRole::archive, u"Archived"_qs); }, always);
    button(u"Message"_qs, u"delete"_qs, u"Delete"_qs, u"\u2318\u232b"_qs, [&store] { store.trash(std::nullopt); }, always);
    button(u"Message"_qs, u"spam"_qs, u"Move to Spam"_qs, u"\u21e7\u2318J"_qs,
           [&store] { store.move(std::nullopt, FolderRole::spam, u"Moved to Spam"_qs); }, always);
    button(u"Message"_qs, u"moveTo"_qs, u"Move To\u2026"_qs, u"\u21e7\u2318M"_qs,
           [&store] { MoveToPrompt::ask(store, QGuiApplication::focusWindow()); }, always);
    divider(u"Message"_qs);
    button(u"Message"_qs, u"markReadUnread"_qs, u"Mark as Read / Unread"_qs, u"\u21e7\u2318U"_qs,
           [&store] { store.organiser().toggleSeen(std::nullopt); }, always);
    button(u"Message"_qs, u"star"_qs, u"Star"_qs, u"\u21e7\u2318L"_qs, [&store] { StarToggle::toggle(store); }, always);
    button(u"Message"_qs, u"pin"_qs, u"Pin to Top"_qs, u"\u2325\u2318P"_qs,
           [&store] { store.organiser().togglePin(std::nullopt); }, always);
    button(u"Message"_qs, u"needsReply"_qs, u"Needs Reply"_qs, QString(),
           [&store] { store.organiser().toggleNeedsReply(std::nullopt); }, always);
    button(u"Message"_qs, u"snoozeTomorrow"_qs, u"Snooze Until Tomorrow"_qs, u"\u2303\u2318H"_qs,
           [&store] { SnoozeMenu::quickSnooze(store); }, always);
    button(u"Message"_qs, u"label"_qs, u"Label\u2026"_qs, u"\u2303\u2318L"_qs,
           [this] { m_labelPrompt.ask(m_store.navigation().actionTargets()); }, always);
    divider(u"Message"_qs);
    button(u"Message"_qs, u"summarize"_qs, u"Summarize"_qs, QString(),
           [&store] { store.windowState().setShowSummaryFor(store.focusedID()); }, always);
    button(u"Message"_qs, u"blockSender"_qs, u"Block Sender"_qs, QString(),
           [&store] {
               // Acts only when a message is focused, taking its sender's address.
               if (const MessageSummary *message = store.focused())
                   store.organiser().blockSender(message->from.email, false);
           },
           always);
    button(u"Message"_qs, u"saveEML"_qs, u"Save as EML\u2026"_qs, QString(),
           [this] {
               if (const MessageSummary *message = m_store.focused())
                   m_export.saveEML(*message);
           },
           always);
    button(u"Message"_qs, u"rawSource"_qs, u"Show Raw Source"_qs, u"\u2325\u2318U"_qs,
           [&store] { RawSourceWindow::show(store); }, always);
}

const AppCommands::Entry *AppCommands::find(const QString &id) const
{
    // Dividers are skipped because they all share an empty id, so looking up an empty id finds
    // nothing rather than a divider.
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&id](const Entry &entry) { return entry.kind != Kind::divider && entry.id == id; });
    // The pointer refers into m_entries, which is filled only in the constructor, so it stays
    // valid for this object's lifetime.
    return found == m_entries.cend() ? nullptr : &*found;
}

QList<AppCommands::Item> AppCommands::items(const QString &menu) const
{
    QList<Item> result;
    for (const Entry &entry : m_entries) {
        // Keeps build order, dividers included, and calls each entry's closures now, so titles and
        // states are the store's current ones; an unknown menu gives an empty list.
        if (entry.menu == menu)
            result.append({entry.id, entry.title(), entry.glyphs, entry.kind, entry.enabled(), entry.checked()});
    }
    return result;
}

QVariantList AppCommands::shortcuts() const
{
    QVariantList result;
    for (const Entry &entry : m_entries) {
        // Only entries with glyphs have a shortcut; CommandKeys turns the glyphs into a key
        // sequence and PortableText gives its text form.
        if (!entry.glyphs.isEmpty()) {
            result.append(QVariantMap{{u"id"_qs, entry.id},
                                      {u"keys"_qs, CommandKeys::sequence(entry.glyphs).toString(QKeySequence::PortableText)}});
        }
    }
    return result;
}

bool AppCommands::textOnly(const QString &id)
{
    // Compares ids only, with no entry lookup, so the answer holds even for an id not in the
    // table.
    static const QStringList ids{u"redo"_qs, u"cut"_qs, u"copy"_qs, u"paste"_qs, u"pasteAndMatchStyle"_qs, u"selectAll"_qs};
    return ids.contains(id);
}

bool AppCommands::trigger(const QString &id, bool textFocused)
{
    const Entry *entry = find(id);
    // Submenus and disabled or unknown ids return false without running anything.
    if (!entry || entry->kind == Kind::submenu || !entry->enabled())
        return false;
    // Checked after enabled: "copy" always returns false, and "undo" returns false with
    // textFocused true but runs undoNewest with it false; the false return marks the command as
    // the focused text's.
    if (textOnly(id) || (textFocused && (id == u"undo" || id == u"delete")))
        return false;
    entry->run();
    return true;
}
