/*
 * Builds the command palette's list for the store's current state: a fixed set of commands, then
 * one per label and one per workspace. Toggle titles are chosen when the list is built, from the
 * focused message and the settings, so the list must be rebuilt to reflect later changes. Each
 * action receives the store it runs on instead of capturing it. Commands that need a message are
 * dropped when nothing is focused.
 */
#include "PaletteCommands.h"

#include "LabelPrompt.h"
#include "MailStore.h"
#include "MessageExport.h"
#include "MoveToPrompt.h"
#include "RawSourceWindow.h"
#include "SettingsOpener.h"
#include "SnoozeMenu.h"
#include "StarToggle.h"

#include <QGuiApplication>

namespace {

void showMailbox(MailStore &store, const MailboxSelection &selection)
{
    // The rail is switched to mail before the selection is set, so the chosen mailbox is applied
    // in the mail section.
    if (store.rail() != RailSection::mail)
        store.setRail(RailSection::mail);
    store.setSelection(selection);
}

void compose(MailStore &store, ComposeRequest::Kind kind)
{
    // Replies and forwards target the focused message's id, as it stands when the command runs.
    store.compose(kind, store.focusedID());
}

// A fixed look turns the custom colours off.
void appear(MailStore &store, AppearanceMode mode)
{
    // Both settings change in one changeSettings call. A dark or light choice therefore never
    // leaves custom colours on.
    store.changeSettings([mode](AppSettings &settings) {
        settings.customColours = false;
        settings.appearance = mode;
    });
}

// What the sender-bound commands act on; nothing without a focused message.
void withFocused(MailStore &store, const std::function<void(const MessageSummary &)> &act)
{
    // Without a focused message the action does nothing. The sender is read at run time, not when
    // the list was built.
    if (const MessageSummary *message = store.focused())
        act(*message);
}

} // namespace

namespace PaletteCommands {

QList<PaletteCommand> all(const MailStore &store, LabelPrompt &labelPrompt, MessageExport &messageExport)
{
    // With no focused message every flag is false. The commands whose titles depend on these flags
    // all need a message, so the filter at the end removes them.
    const MessageSummary *focused = store.focused();
    const bool unread = focused && !focused->seen;
    const bool starred = focused && focused->flagged;
    const bool pinned = focused && focused->pinned;
    const bool needsReply = focused && focused->needsReply;
    // The actions keep raw pointers to the prompt and the exporter. Both objects must outlive the
    // returned commands for as long as they may be run.
    LabelPrompt *labels = &labelPrompt;
    MessageExport *exporter = &messageExport;

    using Kind = ComposeRequest::Kind;
    // The shown titles of the read, star, pin, needs-reply, sidebar and compact toggles are fixed
    // here from the state at build time. For example, a focused message that is already flagged
    // yields "Unstar". The actions themselves toggle whatever state the store holds when they run.
    // Commands flagged true in the fifth field are the message commands filtered below.
    QList<PaletteCommand> commands{
        {u"new"_qs, u"pencil-edit-02"_qs, u"New Message"_qs, u"\u2318N"_qs, false,
         [](MailStore &s) { s.compose(Kind::new_, std::nullopt); }},
        {u"reply"_qs, u"reply"_qs, u"Reply"_qs, u"\u2318R"_qs, true, [](MailStore &s) { compose(s, Kind::reply); }},
        {u"replyall"_qs, u"reply-all"_qs, u"Reply All"_qs, u"\u21e7\u2318R"_qs, true,
         [](MailStore &s) { compose(s, Kind::replyAll); }},
        {u"forward"_qs, u"arrow-turn-forward"_qs, u"Forward"_qs, u"\u21e7\u2318F"_qs, true,
         [](MailStore &s) { compose(s, Kind::forward); }},
        {u"archive"_qs, u"archive-03"_qs, u"Archive"_qs, u"\u2303\u2318A"_qs, true,
         [](MailStore &s) { s.move(std::nullopt, FolderRole::archive, u"Archived"_qs); }},
        {u"delete"_qs, u"delete-02"_qs, u"Delete"_qs, u"\u2318\u232b"_qs, true, [](MailStore &s) { s.trash(std::nullopt); }},
        {u"spam"_qs, u"spam"_qs, u"Move to Spam"_qs, u"\u21e7\u2318J"_qs, true,
         [](MailStore &s) { s.move(std::nullopt, FolderRole::spam, u"Moved to Spam"_qs); }},
        {u"move"_qs, u"folder-transfer"_qs, u"Move to Folder\u2026"_qs, u"\u21e7\u2318M"_qs, true,
         [](MailStore &s) { MoveToPrompt::ask(s, QGuiApplication::focusWindow()); }},
        {u"unread"_qs, u"mail-01"_qs, unread ? u"Mark as Read"_qs : u"Mark as Unread"_qs, u"\u21e7\u2318U"_qs, true,
         [](MailStore &s) { s.organiser().toggleSeen(std::nullopt); }},
        {u"star"_qs, u"star"_qs, starred ? u"Unstar"_qs : u"Star"_qs, u"\u21e7\u2318L"_qs, true,
         [](MailStore &s) { StarToggle::toggle(s); }},
        {u"pin"_qs, u"pin"_qs, pinned ? u"Unpin"_qs : u"Pin"_qs, u"\u2325\u2318P"_qs, true,
         [](MailStore &s) { s.organiser().togglePin(std::nullopt); }},
        {u"needsreply"_qs, u"mail-reply-01"_qs, needsReply ? u"Done (No Reply Needed)"_qs : u"Needs Reply"_qs, QString(), true,
         [](MailStore &s) { s.organiser().toggleNeedsReply(std::nullopt); }},
        {u"snooze"_qs, u"alarm-clock"_qs, u"Snooze Until Tomorrow"_qs, u"\u2303\u2318H"_qs, true,
         [](MailStore &s) { SnoozeMenu::quickSnooze(s); }},
        {u"label"_qs, u"tag-01"_qs, u"Label\u2026"_qs, u"\u2303\u2318L"_qs, true,
         [labels](MailStore &s) { labels->ask(s.navigation().actionTargets()); }},
        {u"summary"_qs, u"ai-scan-text"_qs, u"Summarize"_qs, QString(), true,
         [](MailStore &s) { s.windowState().setShowSummaryFor(s.focusedID()); }},
        {u"unsubscribe"_qs, u"mail-remove-01"_qs, u"Unsubscribe"_qs, QString(), true,
         [](MailStore &s) {
             // The id is read again when the command runs. If focus has gone by then, nothing is
             // unsubscribed.
             if (const std::optional<QString> id = s.focusedID())
                 s.unsubscriber().unsubscribe(*id);
         }},
        {u"block"_qs, u"user-block-01"_qs, u"Block Sender"_qs, QString(), true,
         [](MailStore &s) {
             // The sender's address is taken from the message focused when the command runs, not
             // when the list was built.
             withFocused(s, [&s](const MessageSummary &m) { s.organiser().blockSender(m.from.email, false); });
         }},
        {u"vip"_qs, u"crown"_qs, u"Add Sender to VIPs"_qs, QString(), true,
         [](MailStore &s) {
             // The address is passed to toggleVIP, so the same command also clears an existing VIP
             // mark.
             withFocused(s, [&s](const MessageSummary &m) { s.organiser().toggleVIP(m.from.email); });
         }},
        {u"eml"_qs, u"download-01"_qs, u"Save as EML\u2026"_qs, QString(), true,
         [exporter](MailStore &s) { withFocused(s, [exporter](const MessageSummary &m) { exporter->saveEML(m); }); }},
        {u"raw"_qs, u"source-code"_qs, u"Show Raw Source"_qs, u"\u2325\u2318U"_qs, true,
         [](MailStore &s) { RawSourceWindow::show(s); }},
        {u"check"_qs, u"refresh"_qs, u"Check for Mail"_qs, u"\u21e7\u2318N"_qs, false, [](MailStore &s) { s.checkMail(false); }},
        {u"allread"_qs, u"tick-double-02"_qs, u"Mark All as Read"_qs, u"\u2325\u21e7\u2318C"_qs, false,
         [](MailStore &s) { s.organiser().markAllRead(); }},
        {u"ai"_qs, u"sparkles"_qs, u"Ask WrenfieldAI"_qs, u"\u2318J"_qs, false,
         [](MailStore &s) { s.windowState().setShowAssistant(true); }},
        {u"inbox"_qs, u"archive-02"_qs, u"Go to All Inboxes"_qs, u"\u23181"_qs, false,
         [](MailStore &s) { showMailbox(s, MailboxSelection::allInboxes()); }},
        {u"starred"_qs, u"star"_qs, u"Go to Starred"_qs, u"\u23182"_qs, false,
         [](MailStore &s) { showMailbox(s, MailboxSelection::starred()); }},
        {u"sent"_qs, u"sent"_qs, u"Go to Sent"_qs, u"\u23183"_qs, false,
         [](MailStore &s) { showMailbox(s, MailboxSelection::allSent()); }},
        {u"drafts"_qs, u"mail-edit-01"_qs, u"Go to Drafts"_qs, u"\u23184"_qs, false,
         [](MailStore &s) { showMailbox(s, MailboxSelection::allDrafts()); }},
        {u"vips"_qs, u"crown"_qs, u"Go to VIPs"_qs, QString(), false, [](MailStore &s) { showMailbox(s, MailboxSelection::vips()); }},
        {u"spamfolder"_qs, u"spam"_qs, u"Go to Spam"_qs, QString(), false,
         [](MailStore &s) { showMailbox(s, MailboxSelection::allSpam()); }},
        {u"contacts"_qs, u"contact-book"_qs, u"Open Contacts"_qs, QString(), false,
         [](MailStore &s) { s.setRail(RailSection::contacts); }},
        {u"notes"_qs, u"note"_qs, u"Open Notes"_qs, QString(), false, [](MailStore &s) { s.setRail(RailSection::notes); }},
        {u"templates"_qs, u"bookmark-02"_qs, u"Open Templates"_qs, QString(), false,
         [](MailStore &s) { s.setRail(RailSection::templates); }},
        {u"sidebar"_qs, u"sidebar-left"_qs,
         store.sidebarMode() == MailStore::SidebarMode::full ? u"Collapse Sidebar"_qs : u"Expand Sidebar"_qs,
         u"\u2303\u2318S"_qs, false, [](MailStore &s) { s.windowColumns().toggleSidebar(); }},
        {u"compact"_qs, u"layout-two-column"_qs,
         store.settings().compactMode ? u"Turn Compact Mode Off"_qs : u"Turn Compact Mode On"_qs, QString(), false,
         [](MailStore &s) { s.changeSettings([](AppSettings &settings) { settings.compactMode = !settings.compactMode; }); }},
        {u"dark"_qs, u"moon-02"_qs, u"Dark Appearance"_qs, QString(), false, [](MailStore &s) { appear(s, AppearanceMode::dark); }},
        {u"light"_qs, u"sun-03"_qs, u"Light Appearance"_qs, QString(), false,
         [](MailStore &s) { appear(s, AppearanceMode::light); }},
        {u"activity"_qs, u"notification-01"_qs, u"Show Activity"_qs, QString(), false,
         [](MailStore &s) { s.windowState().setShowActivity(true); }},
        {u"addaccount"_qs, u"mail-add-01"_qs, u"Add Account\u2026"_qs, QString(), false,
         [](MailStore &s) { s.windowState().setShowAddAccount(true); }},
        {u"settings"_qs, u"settings-02"_qs, u"Settings\u2026"_qs, u"\u2318,"_qs, false, [](MailStore &) { SettingsOpener::open(); }},
    };

    // Label commands follow the fixed ones, in the store's label order.
    for (const MailLabel &label : store.labels()) {
        // The "golabel-" prefix keeps these ids apart from the fixed ids and from the "ws-"
        // workspace ids. The label's id is copied into the capture, so the action does not depend
        // on the label list staying alive.
        commands.append({u"golabel-"_qs + label.id, u"tag-01"_qs, u"Go to Label: "_qs + label.name, QString(), false,
                         [id = label.id](MailStore &s) { showMailbox(s, MailboxSelection::label(id)); }});
    }
    for (const Workspace &workspace : store.workspaces()) {
        // The workspace id is captured by value, for the same reason as the label commands.
        commands.append({u"ws-"_qs + workspace.id, u"computer"_qs, u"Switch to Workspace: "_qs + workspace.name, QString(), false,
                         [id = workspace.id](MailStore &s) { s.setWorkspaceID(id); }});
    }
    // The filter looks at focusedID, while the titles above used focused(). Every message command
    // is removed in one pass when no id is focused.
    if (!store.focusedID())
        commands.removeIf([](const PaletteCommand &command) { return command.needsMessage; });
    return commands;
}

} // namespace PaletteCommands
