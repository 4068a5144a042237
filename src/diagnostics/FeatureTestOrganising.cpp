/*
 * Runs the organising checks of the feature test on one message, the one whose id is readID,
 * through the store's organiser: labels, label creation, pins, the needs-reply mark, moving to
 * another tab and snoozing. Each action is applied, its result is read back from a mailbox
 * selection or the list rows, and a named result is recorded with check. The steps run in a fixed
 * order, and each one reverses its own change before the next, because every step looks the
 * message up again by the same id.
 */
#include "FeatureTest.h"

#include "ConsoleChecks.h"
#include "MailStore.h"
#include "Timestamp.h"
#include "UnicodeText.h"

#include <algorithm>

// Labels, label creation, pins, the needs-reply mark, moving mail to another tab and snoozing, on the
// message the read-state checks used. Every change is taken back, so later groups find the message as it was.
void FeatureTest::organising(MailStore &store, const QString &readID)
{
    // Looks the message up again on every call, so each check sees the store's current copy rather
    // than a snapshot taken at the start.
    const auto message = [&store, &readID] { return store.messages().value(readID); };
    // Later checks AND with this, so a missing message fails them instead of passing on the fields
    // of an empty summary.
    const bool found = store.messages().contains(readID);

    // The first existing label is borrowed for an add-and-remove round trip; with no labels this
    // part is skipped and only label creation is checked.
    if (!store.labels().isEmpty()) {
        const MailLabel label = store.labels().first();
        store.organiser().setLabel(label.id, true, {readID});
        ConsoleChecks::show(store, MailboxSelection::label(label.id));
        check(u"Label “"_qs + label.name + u"” shows it"_qs, ids(store).contains(readID));
        store.organiser().setLabel(label.id, false, {readID});
        check(u"Removing the label takes it out"_qs, !ids(store).contains(readID));
    }
    const MailLabel made = store.organiser().createLabel(u"Feature Test Label"_qs);
    check(u"New label is created"_qs, std::any_of(store.labels().cbegin(), store.labels().cend(),
                                                   [&made](const MailLabel &label) { return label.id == made.id; }));
    // The same name in lower case must return the same id, so the check expects creation to match
    // names without regard to case.
    check(u"Making the same label again doesn't duplicate it"_qs,
          store.organiser().createLabel(u"feature test label"_qs).id == made.id);

    // The created label is dropped by writing back the label list without it, not through the
    // organiser.
    QList<MailLabel> labels = store.labels();
    labels.removeIf([&made](const MailLabel &label) { return label.id == made.id; });
    store.setLabels(std::move(labels));
    store.organiser().togglePin(QList<QString>{readID});
    inInbox(store, readID);
    const QList<ListItem> &rows = store.listItems();
    check(u"Pin puts it at the top"_qs, !rows.isEmpty() && rows.first().message.id == readID,
          [&rows] { return rows.isEmpty() ? QString() : rows.first().message.subject; });
    // togglePin flips the state, so this second call unpins the message.
    store.organiser().togglePin(QList<QString>{readID});
    check(u"Unpin"_qs, found && !message().pinned);

    // The state before the toggle decides the outcome: a message already marked must leave the
    // Needs Reply view, and an unmarked one must appear there.
    const bool neededReply = found && message().needsReply;
    store.organiser().toggleNeedsReply(QList<QString>{readID});
    ConsoleChecks::show(store, MailboxSelection::needsReply());
    check(u"Needs Reply toggles"_qs, neededReply != ids(store).contains(readID));
    // The second toggle returns the mark to its recorded state.
    store.organiser().toggleNeedsReply(QList<QString>{readID});

    const InboxCategory oldTab = message().category;
    // Always picks a tab other than the current one: updates goes to social, and every other tab
    // goes to updates.
    const InboxCategory newTab = oldTab == InboxCategory::updates ? InboxCategory::social : InboxCategory::updates;
    store.organiser().setCategory(newTab, QList<QString>{readID});
    ConsoleChecks::show(store, MailboxSelection::allInboxes());
    // organiser().setCategory moves the message, while store.setCategory chooses which tab the
    // list shows, so the list now shows the new tab.
    store.setCategory(newTab);
    check(u"Move to another tab"_qs, found && ids(store).contains(readID));

    // Addresses are compared in lowered form, so a difference in letter case alone doesn't
    // separate two of the sender's messages.
    const QString sender = UnicodeText::qtLowered(message().from.email);
    const Membership::MatchContext context = store.membership().matchContext();
    int others = 0;
    bool followed = true;
    // Counts the sender's other messages in All Inboxes and requires each of them to report the
    // new tab; with none, followed stays true and the detail reads "0 others".
    for (const MessageSummary &each : store.messages()) {
        if (each.id == readID || UnicodeText::qtLowered(each.from.email) != sender
            || !store.membership().matches(each, MailboxSelection::allInboxes(), context))
            continue;
        ++others;
        followed = followed && store.mailLists().tab(each) == newTab;
    }
    check(u"…the sender's other mail moves with it"_qs, followed, [others] { return u"%1 others"_qs.arg(others); });

    // The tab goes back, and the sender keeps no tab of its own.
    store.organiser().setCategory(oldTab, QList<QString>{readID});
    // The settings key is the lowered address, the same form used for the comparison above.
    store.changeSettings([&sender](AppSettings &settings) { settings.senderTabs.remove(sender); });

    // An hour ahead, so the message never wakes while the run goes on.
    store.snooze(QList<QString>{readID}, Timestamp::now() + 3600);
    check(u"Snooze hides it from the inbox"_qs, !inInbox(store, readID));
    ConsoleChecks::show(store, MailboxSelection::snoozed());
    check(u"…and shows it in Snoozed"_qs, ids(store).contains(readID));
    // The check expects undoLast to reverse the snooze, since the snooze is the most recent
    // action.
    store.undoLast();
    check(u"Undo snooze brings it back"_qs, inInbox(store, readID));
}
