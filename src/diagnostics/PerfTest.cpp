/*
 * Times the store's main read paths at a realistic size. It first fills the shared store with
 * synthetic copies of its own messages. Then each measured action runs once untimed and a fixed
 * number of times timed, and one aligned line per action is printed to standard output. The
 * `click` lambda is shared by the later measurements: it toggles the seen flag of one of the first
 * 50 listed messages in rotation, so each of those timed calls pays for a real change before the
 * reads its label names. `run` ends the process through ConsoleModes::finish after the last line.
 */
#include "PerfTest.h"

#include "ConsoleModes.h"
#include "MailStore.h"
#include "Timestamp.h"

#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

void print(const QString &text)
{
    // The newline is appended to the bytes, so each line goes out in a single fwrite.
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// One untimed warm-up call, then the mean of `calls` timed ones.
void measure(const QString &label, int calls, const std::function<void()> &call)
{
    // The warm-up call keeps work done only on a first call out of the mean.
    call();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < calls; ++i)
        call();
    // The mean in milliseconds is total nanoseconds / 1e6 / calls. For example, 5 calls totalling
    // 12,500,000 ns print 2.50 ms.
    print(PerfTest::line(label, double(clock.nsecsElapsed()) / 1e6 / calls));
}

// What the sidebar, the rail and the tab bar read after every change.
void countPass(const MailStore &store)
{
    // Six smart boxes, every sidebar account's inbox and the four category tabs. The results are
    // thrown away because only the time matters.
    for (const MailboxSelection &box :
         {MailboxSelection::allInboxes(), MailboxSelection::needsReply(), MailboxSelection::starred(),
          MailboxSelection::snoozed(), MailboxSelection::allDrafts(), MailboxSelection::allSpam()})
        store.unreadCount(box);
    for (const Account &account : store.sidebarAccounts())
        store.unreadCount(MailboxSelection::accountInbox(account.id));
    for (InboxCategory tab :
         {InboxCategory::primary, InboxCategory::updates, InboxCategory::promotions, InboxCategory::social})
        store.mailLists().categoryUnread(tab);
}

} // namespace

namespace PerfTest {

MessageSummary syntheticCopy(const MessageSummary &sample, int j, double now)
{
    MessageSummary copy = sample;
    // Suffixing both ids with `j` makes each copy a distinct store key. Clearing the references
    // keeps copies from joining the sample's conversation.
    copy.id = sample.id + u"-p"_qs + QString::number(j);
    copy.messageID = u"<p"_qs + QString::number(j) + u"@perf>"_qs;
    copy.references.clear();
    // For example, j = 4 dates the copy 7,200 s (two hours) before `now`.
    copy.date = now - 1'800.0 * j;
    // j = 0, 3, 6, … stay unread, so a third of the copies count toward the unread totals.
    copy.seen = j % 3 != 0;
    return copy;
}

void fill(MailStore &store, int target)
{
    QList<MessageSummary> samples;
    for (const MessageSummary *message : store.mailLists().orderedMessages())
        samples.append(*message);
    if (samples.isEmpty())
        return;
    const double now = Timestamp::now();
    // The size is checked again after every setMessage, and samples are reused round robin. A
    // store already at `target` gets nothing added.
    for (int j = 0; store.messages().size() < target; ++j)
        store.setMessage(syntheticCopy(samples[j % samples.size()], j, now));
}

QString line(const QString &label, double milliseconds)
{
    // The label is left-justified in 28 columns and the value right-aligned in 7 with two
    // decimals, e.g. "thread(of:)" followed by 17 spaces, then "   3.14 ms".
    return QString::asprintf("%-28s %7.2f ms", label.toUtf8().constData(), milliseconds);
}

void run()
{
    MailStore &store = MailStore::shared();
    // Without a single message there is nothing to copy; the store then stays as it is.
    fill(store);
    print(u"messages: "_qs + QString::number(store.messages().size()));

    // Takes the first 50 messages in list order, or all of them when fewer exist.
    QList<QString> clickIDs;
    for (const MessageSummary *message : store.mailLists().orderedMessages()) {
        if (clickIDs.size() == 50)
            break;
        clickIDs.append(message->id);
    }
    int clicks = 0;
    const auto click = [&] {
        // `clicks` advances on every call, so the 51st click reaches the first message again and
        // toggles it back.
        MessageSummary message = store.messages().value(clickIDs[clicks++ % clickIDs.size()]);
        message.seen = !message.seen;
        store.setMessage(message);
    };

    measure(u"listItems (All Inboxes)"_qs, 5, [&] { store.listItems(); });
    measure(u"sidebar counts"_qs, 5, [&] { countPass(store); });
    measure(u"folder counts"_qs, 5, [&] {
        for (const Account &account : store.accounts()) {
            for (const Folder &folder : store.folders().value(account.id))
                store.mailLists().folderUnread(folder);
        }
    });
    // Only runs when the store has messages, because first() needs a non-empty list.
    if (!store.messages().isEmpty()) {
        const MessageSummary first = *store.mailLists().orderedMessages().first();
        measure(u"thread(of:)"_qs, 5, [&] {
            if (store.settings().groupConversations)
                store.mailLists().conversation(first);
            else
                Q_UNUSED(QList<MessageSummary>{first});
        });
    }
    measure(u"one click, whole window"_qs, 20, [&] {
        click();
        // This "whole window" line pays for two full list-and-count passes after each change.
        for (int twice = 0; twice < 2; ++twice) {
            store.listItems();
            countPass(store);
        }
    });
    measure(u"after click: list only"_qs, 20, [&] {
        click();
        store.listItems();
    });
    measure(u"after click: counts only"_qs, 20, [&] {
        click();
        countPass(store);
    });
    measure(u"after click: smart boxes only"_qs, 20, [&] {
        click();
        store.mailLists().smartBoxCounts();
    });
    // The bare change, which the other after-click lines can be compared against.
    measure(u"after click: change only"_qs, 20, click);
    ConsoleModes::finish(0);
}

} // namespace PerfTest
