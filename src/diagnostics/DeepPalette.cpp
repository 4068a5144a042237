/*
 * Checks the command palette against sample mail: message commands appear only with an open
 * message, each command has a title, icon and unique id, the runnable ones run in turn, and six
 * navigation commands each reach their view. The command list is rebuilt from
 * PaletteCommands::all, since what it holds depends on whether a message is open. Before each run
 * the inbox's primary tab is shown and, for message commands, its first row opened; their undoable
 * changes are undone afterwards. Once the runs end, the rail, assistant and summary state and the
 * blocked senders they added are put back.
 */
#include "DeepTest.h"

#include "ConsoleChecks.h"
#include "LabelPrompt.h"
#include "MailStore.h"
#include "MessageExport.h"
#include "PaletteCommands.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <array>

namespace {

// Commands that open windows, sheets or prompts, or reach the assistant: running them here would
// leave something waiting for a person.
const QSet<QString> &skipped()
{
    // Matched on PaletteCommand::id, so a renamed command drops out of this set and gets run.
    static const QSet<QString> ids{u"new"_qs,   u"reply"_qs, u"replyall"_qs, u"forward"_qs,     u"move"_qs,
                                   u"label"_qs, u"eml"_qs,   u"raw"_qs,      u"unsubscribe"_qs, u"ai"_qs};
    return ids;
}

// A navigation command's id and the selection it must leave shown.
struct Destination {
    const char16_t *id;
    MailboxSelection selection;
};

// Fewer run commands than this means part of the table can no longer run on sample mail.
constexpr int leastRun = 21;

// The common starting point before each command: all inboxes on the primary tab.
void showInbox(MailStore &store)
{
    DeepTest::show(store, MailboxSelection::allInboxes());
    store.setCategory(InboxCategory::primary);
}

// On an empty list nothing is opened.
void openFirstRow(MailStore &store)
{
    if (!store.listItems().isEmpty())
        store.open(store.listItems().first().message.id);
}

// Null when no command has the id.
const PaletteCommand *command(const QList<PaletteCommand> &commands, const QString &id)
{
    const auto found = std::find_if(commands.cbegin(), commands.cend(),
                                    [&id](const PaletteCommand &command) { return command.id == id; });
    return found == commands.cend() ? nullptr : &*found;
}

} // namespace

// The command table: message commands only with an open message, every command named, drawn and
// identified once; the commands run one after another on sample mail, and the navigation commands
// open their views from anywhere.
void DeepTest::palette(MailStore &store)
{
    header(u"\nCommand palette"_qs);
    // Only the skipped commands ask through these.
    LabelPrompt labels(store);
    MessageExport exporter(store);
    // A function so each call rebuilds the list for whether a message is open at that moment.
    const auto all = [&] { return PaletteCommands::all(store, labels, exporter); };

    showInbox(store);
    // No focused message, so the palette should offer no message commands.
    store.setFocusedID(std::nullopt);
    const QList<PaletteCommand> closed = all();
    check(u"The palette hides message actions without an open email"_qs,
          std::none_of(closed.cbegin(), closed.cend(), [](const PaletteCommand &c) { return c.needsMessage; }));

    if (store.listItems().isEmpty()) {
        // Without a row no message can be opened, so the rest of the group has nothing to run on.
        setupFailed(u"Palette has sample mail to act on"_qs, QString());
        return;
    }
    openFirstRow(store);
    const QList<PaletteCommand> commands = all();
    check(u"The palette adds message actions with an open email"_qs,
          command(commands, u"reply"_qs) && command(commands, u"summary"_qs));
    check(u"Every command has a title and an icon"_qs,
          std::all_of(commands.cbegin(), commands.cend(),
                      [](const PaletteCommand &c) { return !c.title.isEmpty() && !c.icon.isEmpty(); }));
    QSet<QString> ids;
    for (const PaletteCommand &c : commands)
        ids.insert(c.id);
    // The set keeps one copy of each id, so the sizes differ only when an id repeats.
    check(u"No two commands share an id"_qs, ids.size() == commands.size(), [] { return u"duplicates"_qs; });

    const bool verbose = QCoreApplication::arguments().contains(u"--verbose"_qs);
    int ran = 0;
    for (const PaletteCommand &c : commands) {
        if (skipped().contains(c.id))
            continue;
        showInbox(store);
        if (c.needsMessage)
            openFirstRow(store);
        if (verbose)
            ConsoleChecks::print(u"    running "_qs + c.id);
        c.run(store);
        ++ran;
        // Emptying the undo stack keeps one command's change to the first row from altering what
        // the next command runs on.
        if (c.needsMessage) {
            while (!store.undoStack().isEmpty())
                store.undoLast();
        }
    }
    // Runs may have switched the rail or shown the assistant or a summary; these are reset before
    // the navigation checks.
    store.setRail(RailSection::mail);
    store.windowState().setShowAssistant(false);
    store.windowState().setShowSummaryFor(std::nullopt);
    check(QString::number(ran) + u" commands run without a crash"_qs, ran >= leastRun);

    const std::array<Destination, 6> destinations{{
        {u"inbox", MailboxSelection::allInboxes()},
        {u"starred", MailboxSelection::starred()},
        {u"sent", MailboxSelection::allSent()},
        {u"drafts", MailboxSelection::allDrafts()},
        {u"vips", MailboxSelection::vips()},
        {u"spamfolder", MailboxSelection::allSpam()},
    }};
    for (const Destination &destination : destinations) {
        // Trash is shown first, so a command only passes by changing the selection itself.
        show(store, MailboxSelection::allTrash());
        const QString id = QString::fromUtf16(destination.id);
        const PaletteCommand *go = command(commands, id);
        // A missing command leaves Trash shown and the check fails under the id.
        if (go)
            go->run(store);
        check(u"\u201c"_qs + (go ? go->title : id) + u"\u201d opens it"_qs,
              store.selection() == destination.selection && store.rail() == RailSection::mail);
    }

    // A copy, since unblocking changes the settings the loop would otherwise read from.
    const QStringList blocked = store.settings().blockedSenders;
    for (const QString &entry : blocked) {
        if (entry != savedBlockedDomain())
            store.organiser().unblock(entry);
    }
}
