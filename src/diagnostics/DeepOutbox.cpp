/*
 * Runs the outbox through its stages on a demo account: a scheduled send inside the Undo window, a
 * send from an added account that the run expects the outbox to refuse, Undo Send, an ordinary
 * delivery, Send and Archive, and Send Later followed by Send Now. OutboxFixture builds every
 * message, as a reply to the first Needs Reply row when there is one, so the reply-state checks
 * run only then. Each stage enqueues through the store, then either checks at once or polls with
 * waitUntil, reading the outgoing list, the Scheduled list or the rows on show. The stages share
 * the Undo setting, switched between 0 and 10 seconds as each needs.
 */
#include "DeepTest.h"

#include "JsonCodec.h"
#include "MailStore.h"
#include "StoreClock.h"
#include "Uuid.h"

#include <algorithm>
#include <functional>

namespace {

// Every message the fixture builds goes to this one address, shown as "Test".
const QString outboxRecipient = u"outbox@example.com"_qs;
// Id of the copy of the sample account used for the refused send; removeOfflineAccount matches on
// it, so no real account may carry it.
const QString offlineID = u"test-offline-sender"_qs;

// The outbox looks for due mail once a second, a refused send fails at once and a sample account takes
// 0.4 s to "send". The group waits for what it checks, looking every tenth of a second, up to a bound
// that only a hung outbox reaches: a busy machine makes the outbox later, never different.
constexpr double lookEvery = 0.1;
// In seconds, like the other durations here; waitUntil adds lookEvery per pass, so it gives up
// after about 1200 looks (120 / 0.1).
constexpr double hungAfter = 120;
// How long a failed message must stay failed, untouched (two of the outbox's looks).
constexpr double stillFailedAfter = 1.3;
// One day ahead, so the outbox won't send the message by itself before Send Now is used on it.
constexpr double scheduledLaterDelay = 86400;
// Five seconds ahead, while the Undo window set just before the enqueue is 10 seconds.
constexpr double shortlyDelay = 5;

// What the group's messages are made from: the message they answer (when the Needs Reply view had
// one) and the sample account.
struct OutboxFixture {
    // Held by reference, so the fixture must not outlive the store.
    MailStore &store;
    Account sample;
    // A copy of the first Needs Reply row taken before any send; later checks compare the live
    // message with this snapshot, for example its folder path.
    std::optional<MessageSummary> target;

    // With a target the message is a reply from the target's account, whose address is looked up
    // and falls back to the sample account's when that account is gone; without one it is new mail
    // from the sample account. A fresh id each call keeps the messages apart in the outbox.
    OutgoingMessage message(const QString &subject) const
    {
        OutgoingMessage made;
        made.id = Uuid::make();
        made.accountID = target ? target->accountID : sample.id;
        const Account *sender = target ? store.account(target->accountID) : nullptr;
        made.from = sender ? sender->address() : sample.address();
        made.to = {MailAddress{u"Test"_qs, outboxRecipient}};
        made.subject = subject;
        made.html = u"<p>Hi</p>"_qs;
        made.text = u"Hi"_qs;
        if (target) {
            made.inReplyTo = target->messageID;
            made.replyToMessageID = target->id;
        }
        // Due at once; the stages that schedule overwrite sendAt after this.
        made.sendAt = store.clock().now();
        return made;
    }

    // Looks the target up again by id so checks see its state after the outbox acted; null with no
    // target or once the message has left the store's messages.
    const MessageSummary *targetNow() const
    {
        if (!target)
            return nullptr;
        const auto found = store.messages().constFind(target->id);
        return found == store.messages().cend() ? nullptr : &*found;
    }
};

// Linear search by id; the result is a copy, so it stays usable after the list changes.
std::optional<OutgoingMessage> outgoingIn(const QList<OutgoingMessage> &list, const QString &id)
{
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const OutgoingMessage &each) { return each.id == id; });
    return found == list.cend() ? std::nullopt : std::optional(*found);
}

// The delivery waits treat this turning false as the message having left the outbox.
bool queued(const MailStore &store, const QString &id)
{
    return outgoingIn(store.outgoing(), id).has_value();
}

// Matches on the rows currently shown, so callers show Sent first, and each subject is unique to
// this group.
bool sentListed(const MailStore &store, const QString &subject)
{
    const QList<ListItem> &rows = store.listItems();
    return std::any_of(rows.cbegin(), rows.cend(), [&](const ListItem &row) { return row.message.subject == subject; });
}

// Waits until `done` holds, or the outbox counts as hung.
QCoro::Task<> waitUntil(const std::function<bool()> &done)
{
    // done is tested before each sleep, so a condition already true costs no wait; on reaching
    // hungAfter the loop ends quietly and the following checks report the failure.
    for (double waited = 0; waited < hungAfter && !done(); waited += lookEvery)
        co_await DeepTest::sleep(lookEvery);
}

// The stages set 0 where delivery should go ahead without the Undo wait and 10 where a message
// must still be queued to be cancelled.
void setUndoSeconds(MailStore &store, int seconds)
{
    store.changeSettings([seconds](AppSettings &settings) { settings.undoSendSeconds = seconds; });
}

// A copy of the sample account under offlineID with isDemo cleared; the refused-send stage sends
// from it.
void addOfflineAccount(MailStore &store, const Account &sample)
{
    Account offline = sample;
    offline.id = offlineID;
    offline.isDemo = false;
    QList<Account> accounts = store.accounts();
    accounts.append(offline);
    store.setAccounts(std::move(accounts));
}

// Removes every account with offlineID; with none present the list is set back unchanged.
void removeOfflineAccount(MailStore &store)
{
    QList<Account> accounts = store.accounts();
    accounts.removeIf([](const Account &account) { return account.id == offlineID; });
    store.setAccounts(std::move(accounts));
}

// The refused message as the outbox sentListed it, and what its saved form reads back as.
void checkRefused(const MailStore &store, const OutgoingMessage &sent, std::optional<OutgoingMessage> &seen)
{
    // Read from the Scheduled list the user sees, and kept in seen for the later still-failed
    // comparison.
    seen = outgoingIn(store.mailboxTitles().scheduledMessages(), sent.id);
    DeepTest::check(u"A refused send remains in the Outbox with its content and error"_qs,
                    seen && seen->text == sent.text && seen->deliveryError.has_value());
    std::optional<OutgoingMessage> back;
    if (seen) {
        // If encoding fails, back stays empty and the second check fails instead of decoding
        // nothing.
        if (const std::optional<QByteArray> bytes = JsonCodec::encode(*seen))
            back = JsonCodec::decode<OutgoingMessage>(*bytes);
    }
    DeepTest::check(u"Failed-send recovery survives saving and loading"_qs,
                    back && back->deliveryError.has_value() && back->to == sent.to);
}

void checkUndone(const OutboxFixture &fixture)
{
    const MessageSummary *now = fixture.targetNow();
    // Without a target the message was new mail and there is no original to check.
    if (!fixture.target)
        return;
    DeepTest::check(u"…and the message still needs a reply"_qs, now && now->needsReply);
    DeepTest::check(u"Undo Send and Archive leaves the original in its folder"_qs,
                    now && now->folderRawPath == fixture.target->folderRawPath);
}

void checkDelivered(const OutboxFixture &fixture, const QString &id)
{
    MailStore &store = fixture.store;
    // sentListed reads the shown rows, so Sent must be shown first; the failure text gives how
    // many messages are still in the outbox.
    DeepTest::show(store, MailboxSelection::allSent());
    DeepTest::check(u"It arrives in Sent"_qs, sentListed(store, u"Deep test: sent"_qs),
                    [&store] { return u"outbox "_qs + QString::number(store.outgoing().size()); });
    DeepTest::check(u"The outbox empties"_qs, !queued(store, id));
    if (!fixture.target)
        return;
    // Only for replies: delivery should mark the original answered and clear its needsReply.
    DeepTest::check(u"The message replied to is marked answered"_qs, fixture.targetNow() && fixture.targetNow()->answered);
    DeepTest::check(u"…and no longer needs a reply"_qs, fixture.targetNow() && !fixture.targetNow()->needsReply);
}

void checkArchived(const OutboxFixture &fixture, const QString &opened)
{
    const MailStore &store = fixture.store;
    // Called only with a target. The original is matched by messageID and account rather than
    // store id, so a copy in an archive-role folder counts whatever id it has there.
    const auto archived = std::any_of(store.messages().cbegin(), store.messages().cend(), [&](const MessageSummary &each) {
        return each.messageID == fixture.target->messageID && each.accountID == fixture.target->accountID
            && store.role(each) == FolderRole::archive;
    });
    DeepTest::check(u"Send and Archive moves the original only after delivery"_qs, archived);
    // opened was focused before the send; archiving in the background must leave that focus alone.
    DeepTest::check(u"Background archive leaves the unrelated reader selection in place"_qs,
                    store.focusedID() == opened);
}

} // namespace

QCoro::Task<> DeepTest::outbox(MailStore &store)
{
    header(u"\nSending (sample accounts)"_qs);
    // Only demo accounts are used; with none the group ends without any check.
    const auto sample = std::find_if(store.accounts().cbegin(), store.accounts().cend(),
                                     [](const Account &account) { return account.isDemo; });
    if (sample == store.accounts().cend())
        co_return;
    OutboxFixture fixture{store, *sample, std::nullopt};
    show(store, MailboxSelection::needsReply());
    // With no Needs Reply row the target stays empty and every message is new mail.
    if (!store.listItems().isEmpty())
        fixture.target = store.listItems().first().message;

    OutgoingMessage shortly = fixture.message(u"Deep test: scheduled shortly"_qs);
    shortly.sendAt = store.clock().now() + shortlyDelay;
    setUndoSeconds(store, 10);
    store.enqueue(shortly, true);
    check(u"A scheduled send inside the Undo window remains listed"_qs,
          outgoingIn(store.mailboxTitles().scheduledMessages(), shortly.id).has_value());

    // The short schedule is withdrawn so it never sends during the later stages.
    store.outbox().cancel(shortly.id, false);
    addOfflineAccount(store, fixture.sample);
    OutgoingMessage offline = fixture.message(u"Deep test: offline send"_qs);
    offline.accountID = offlineID;
    // Undo 0 so the refusal comes without the 10-second wait.
    setUndoSeconds(store, 0);
    store.enqueue(offline, false);
    // Done once the message shows in Scheduled carrying a delivery error.
    const std::function<bool()> refusedYet = [&store, &offline] {
        const std::optional<OutgoingMessage> seen = outgoingIn(store.mailboxTitles().scheduledMessages(), offline.id);
        return seen && seen->deliveryError.has_value();
    };
    co_await waitUntil(refusedYet);
    std::optional<OutgoingMessage> refused;
    checkRefused(store, offline, refused);

    // 1.3 s spans more than one of the outbox's one-second looks, so a retry would show as a
    // changed error or the id in sendingIDs.
    co_await sleep(stillFailedAfter);
    // Read from the outbox's own list, while the first reading came from Scheduled.
    const std::optional<OutgoingMessage> later = outgoingIn(store.outgoing(), offline.id);
    const std::optional<QString> errorThen = refused ? refused->deliveryError : std::nullopt;
    const std::optional<QString> errorNow = later ? later->deliveryError : std::nullopt;
    check(u"A failed message waits for user action"_qs,
          errorNow == errorThen && !store.outbox().sendingIDs().contains(offline.id));

    // Cleanup: the failed message is cancelled and its account removed before the Undo stage.
    store.outbox().cancel(offline.id, false);
    removeOfflineAccount(store);
    setUndoSeconds(store, 10);
    OutgoingMessage undone = fixture.message(u"Deep test: undo me"_qs);
    // Set so that Undo also shows the original is not archived by a send that never happened.
    undone.archiveOnSend = true;
    store.enqueue(undone, false);
    // Checked at once, well inside the 10-second window.
    check(u"A sent message waits in the outbox for Undo"_qs, queued(store, undone.id));
    store.outbox().cancel(undone.id, false);
    check(u"Undo Send takes it back"_qs, !queued(store, undone.id));
    checkUndone(fixture);

    // Undo 0 so the delivery proceeds without waiting for Undo.
    setUndoSeconds(store, 0);
    const OutgoingMessage sent = fixture.message(u"Deep test: sent"_qs);
    store.enqueue(sent, false);
    const std::function<bool()> sentYet = [&store, &sent] { return !queued(store, sent.id); };
    co_await waitUntil(sentYet);
    checkDelivered(fixture, sent.id);

    // checkDelivered left Sent shown, so the message opened here is the first Sent row, not the
    // target.
    if (fixture.target && !store.listItems().isEmpty()) {
        const QString opened = store.listItems().first().message.id;
        store.open(opened);
        OutgoingMessage archiving = fixture.message(u"Deep test: send and archive"_qs);
        archiving.archiveOnSend = true;
        store.enqueue(archiving, false);
        const std::function<bool()> archivingSent = [&store, &archiving] { return !queued(store, archiving.id); };
        co_await waitUntil(archivingSent);
        checkArchived(fixture, opened);
    }

    OutgoingMessage scheduled = fixture.message(u"Deep test: later"_qs);
    scheduled.sendAt = store.clock().now() + scheduledLaterDelay;
    // Not a reply, so its sending leaves the target's answered state alone.
    scheduled.replyToMessageID.reset();
    store.enqueue(scheduled, true);
    check(u"Send Later lists it in Scheduled"_qs,
          outgoingIn(store.mailboxTitles().scheduledMessages(), scheduled.id).has_value());
    // Sends the day-ahead message now; the wait then covers its delivery.
    store.outbox().sendNow(scheduled.id);
    const std::function<bool()> scheduledSent = [&store, &scheduled] { return !queued(store, scheduled.id); };
    co_await waitUntil(scheduledSent);
    show(store, MailboxSelection::allSent());
    check(u"Send Now sends a scheduled message"_qs,
          sentListed(store, u"Deep test: later"_qs) && !queued(store, scheduled.id));

    // Puts the 10-second Undo window back after the group.
    setUndoSeconds(store, 10);
}
