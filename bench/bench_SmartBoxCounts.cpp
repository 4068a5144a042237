// Smart-box counts over a large mailbox: one pass with the topic worked out per message (a cold cache)
// and with the topics already known (what the store's cache gives after the first pass).

#include "SmartBoxCounts.h"

#include <QHash>
#include <QList>

#include <benchmark/benchmark.h>

namespace {

// A fixed now keeps every date and every count that depends on age the same from run to run.
constexpr double now = 1'710'000'000;

const QList<QString> subjects{u"Your receipt from Field Notes"_qs, u"Lunch on Friday?"_qs,
                              u"Security alert: new sign-in"_qs,   u"Weekly digest: 12 new posts"_qs,
                              u"Your flight to Oslo"_qs,           u"Spring sale ends tonight"_qs,
                              u"Re: the quarterly numbers"_qs,     u"Ana mentioned you"_qs};
// Each of these folders is in roleOf's table, so no generated message maps to FolderRole::other.
const QList<QString> folders{u"INBOX"_qs, u"[Gmail]/All Mail"_qs, u"Sent"_qs, u"Archive"_qs, u"Trash"_qs};

// Six accounts; about a third of the mail has a second copy in All Mail with the same Message-ID.
const QList<MessageSummary> &mailbox(int size)
{
    // built[size] inserts an empty list on first use; a non-empty entry means that size was
    // already generated.
    static QHash<int, QList<MessageSummary>> built;
    QList<MessageSummary> &messages = built[size];
    if (!messages.isEmpty())
        return messages;
    for (int i = 0; i < size; ++i) {
        MessageSummary message;
        message.accountID = u"acct-"_qs + QString::number(i % 6);
        // The folder changes every seven messages and cycles through all five: i = 0 to 6 are in
        // INBOX, 7 to 13 in All Mail, and i = 35 is back in INBOX.
        message.folderRawPath = folders[(i / 7) % folders.size()];
        message.uid = std::uint32_t(i);
        message.id = message.accountID + u'\x01' + message.folderRawPath + u'\x01' + QString::number(i);
        // For a multiple of 3, i - i % 6 rounds down to a multiple of 6, so each i = 6k + 3 reuses
        // the Message-ID of i - 3: i = 9 (acct-3, All Mail) and i = 6 (acct-0, INBOX) both get m6.
        // About one message in six repeats an earlier ID.
        message.messageID = u"m"_qs + QString::number(i % 3 == 0 ? i - i % 6 : i) + u"@example.com"_qs;
        message.subject = subjects[i % subjects.size()];
        message.preview = u"A few words of the message, long enough to be an ordinary preview line."_qs;
        message.category = InboxCategory(i % 4);
        // Every 97th message, starting at i = 0, carries a code.
        if (i % 97 == 0)
            message.code = u"482913"_qs;
        // Dates step back ten minutes per message, so i = 144 is exactly one day before now.
        message.date = now - double(i) * 600;
        messages.append(message);
    }
    return messages;
}

FolderRole roleOf(const MessageSummary &message)
{
    static const QHash<QString, FolderRole> roles{{u"INBOX"_qs, FolderRole::inbox},
                                                  {u"[Gmail]/All Mail"_qs, FolderRole::all},
                                                  {u"Sent"_qs, FolderRole::sent},
                                                  {u"Archive"_qs, FolderRole::archive},
                                                  {u"Trash"_qs, FolderRole::trash}};
    // Paths not in the table fall back to FolderRole::other.
    return roles.value(message.folderRawPath, FolderRole::other);
}

// The ids acct-0 to acct-5 match the six accounts the mailbox generates, so every message is in
// scope.
QSet<QString> everyAccount()
{
    QSet<QString> scope;
    for (int i = 0; i < 6; ++i)
        scope.insert(u"acct-"_qs + QString::number(i));
    return scope;
}

// Passes topicOf directly, so every timed pass works out each message's topic again.
void BM_CountsColdTopics(benchmark::State &state)
{
    const QList<MessageSummary> &messages = mailbox(int(state.range(0)));
    const QSet<QString> scope = everyAccount();
    for (auto _ : state)
        benchmark::DoNotOptimize(SmartBoxCounts::countAll(messages, scope, roleOf, topicOf, now));
    // Items are messages, so the reported rate is messages counted per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CountsColdTopics)->Arg(5'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_CountsKnownTopics(benchmark::State &state)
{
    const QList<MessageSummary> &messages = mailbox(int(state.range(0)));
    const QSet<QString> scope = everyAccount();
    // Topics are computed once outside the timed loop and keyed by message id; every generated id
    // is inserted, so no lookup falls back to an empty optional.
    QHash<QString, std::optional<MailTopic>> topics;
    for (const MessageSummary &message : messages)
        topics.insert(message.id, topicOf(message));
    const auto cached = [&](const MessageSummary &message) { return topics.value(message.id); };
    for (auto _ : state)
        benchmark::DoNotOptimize(SmartBoxCounts::countAll(messages, scope, roleOf, cached, now));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CountsKnownTopics)->Arg(5'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
