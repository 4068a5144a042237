#include "GeneratedMailbox.h"
#include "JsonCodec.h"
#include "MailStore.h"
#include "Persistence.h"
#include "TestModes.h"
#include "Timestamp.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

// The store's costs at the sizes a large mailbox reaches: start-up loading of one account's
// summaries into a store that already holds others, the main thread's share of a save, the
// writer thread's encoding, and what the window recomputes after a click.

namespace {

MessageSummary summary(const QString &accountID, std::uint32_t uid)
{
    MessageSummary value;
    value.accountID = accountID;
    value.folderRawPath = uid % 5 ? u"INBOX"_qs : u"[Gmail]/All Mail"_qs;
    value.uid = uid;
    value.id = accountID + QChar(1) + value.folderRawPath + QChar(1) + QString::number(uid);
    value.messageID = u"<%1.%2@bench.example>"_qs.arg(uid).arg(accountID);
    value.references = {u"root%1@bench.example"_qs.arg(uid / 7)};
    value.from = MailAddress{u"Sender %1"_qs.arg(uid % 977), u"sender%1@bench.example"_qs.arg(uid % 977)};
    value.to = {MailAddress{u"Noor Bench"_qs, u"noor@bench.example"_qs}};
    value.subject = u"Quarterly update number %1 about the project"_qs.arg(uid);
    value.preview = u"Here is a short preview of message %1, about as long as a real list preview line is."_qs.arg(uid);
    value.date = 1'750'000'000 + uid * 60.0;
    value.seen = uid % 3;
    value.size = 4096 + uid % 10000;
    value.labelIDs = uid % 11 ? QList<QString>() : QList<QString>{u"label-1"_qs};
    value.listUnsubscribe = uid % 4 ? std::nullopt : std::optional<QString>(u"<https://bench.example/u>"_qs);
    return value;
}

QList<MessageSummary> summaries(const QString &accountID, int count)
{
    QList<MessageSummary> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(summary(accountID, std::uint32_t(i + 1)));
    return list;
}

Account account(const QString &id)
{
    Account value;
    value.id = id;
    value.email = id + u"@bench.example"_qs;
    value.name = id;
    return value;
}

// A data root with real accounts holding the given numbers of summaries.
QString makeRoot(QTemporaryDir &dir, const QList<std::pair<QString, int>> &accounts)
{
    SavedState state;
    state.settings.demoMode = false;
    state.settings.codeRulesVersion = 2;
    state.settings.keepMonths = 1000;
    Persistence persistence(dir.path());
    for (const auto &[id, count] : accounts) {
        state.accounts.append(account(id));
        persistence.saveMessages(summaries(id, count), id);
    }
    persistence.saveState(state);
    return dir.path();
}

void loadOneAccountIntoPopulatedStore(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = makeRoot(dir, {{u"acct-big"_qs, 100'000}, {u"acct-new"_qs, 50'000}});
    MailStore store(root);
    for (auto _ : state) {
        state.PauseTiming();
        MessageTable without = store.messages();
        without.removeIf([](const auto &entry) { return entry.value().accountID == u"acct-new"; });
        store.setMessages(std::move(without));
        state.ResumeTiming();
        store.loadAccountFiles(u"acct-new"_qs);
        benchmark::DoNotOptimize(store.messages().size());
    }
    state.counters["messages"] = double(store.messages().size());
}
BENCHMARK(loadOneAccountIntoPopulatedStore)->Unit(benchmark::kMillisecond)->Iterations(5);

// Reading summaries from their file as the store does (14,000 make a file of about 11 MB), beside the bare parse
// of the same bytes into a document alone (no records made).
void loadMessages(benchmark::State &state)
{
    QTemporaryDir dir;
    makeRoot(dir, {{u"acct-a"_qs, int(state.range(0))}});
    Persistence persistence(dir.path());
    qsizetype loaded = 0;
    for (auto _ : state)
        loaded = persistence.loadMessages(u"acct-a"_qs).size();
    state.counters["messages"] = double(loaded);
    state.counters["file_MB"] = double(QFileInfo(*persistence.accountDir(u"acct-a"_qs) + u"/messages.json"_qs).size()) / 1e6;
}
BENCHMARK(loadMessages)->Arg(14'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(5);

void bareDocumentParse(benchmark::State &state)
{
    QTemporaryDir dir;
    makeRoot(dir, {{u"acct-a"_qs, int(state.range(0))}});
    const QString path = *Persistence(dir.path()).accountDir(u"acct-a"_qs) + u"/messages.json"_qs;
    for (auto _ : state) {
        QFile stored(path);
        stored.open(QIODevice::ReadOnly);
        rapidjson::Document document;
        benchmark::DoNotOptimize(JsonCodec::parse(stored.readAll(), document));
    }
}
BENCHMARK(bareDocumentParse)->Arg(14'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(5);

void saveMainThreadShare(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = makeRoot(dir, {{u"acct-a"_qs, 100'000}, {u"acct-b"_qs, 50'000}});
    MailStore store(root);
    for (auto _ : state) {
        store.saveNow();
        state.PauseTiming();
        store.persistence().flush();
        state.ResumeTiming();
    }
    state.counters["messages"] = double(store.messages().size());
}
BENCHMARK(saveMainThreadShare)->Unit(benchmark::kMillisecond)->Iterations(10);

// A change right after a save (argument 0 ms), while the writer still holds its snapshot of the
// table, costs the main thread a copy of the table; a moment later (300 ms), once the writer has
// taken its own copy, it does not.
void changeAfterSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString root = makeRoot(dir, {{u"acct-a"_qs, 150'000}});
    MailStore store(root);
    MessageSummary changed = store.messages().cbegin().value();
    for (auto _ : state) {
        state.PauseTiming();
        store.saveNow();
        QThread::msleep(static_cast<unsigned long>(state.range(0)));
        state.ResumeTiming();
        changed.seen = !changed.seen;
        store.setMessage(changed);
        state.PauseTiming();
        store.persistence().flush();
        state.ResumeTiming();
    }
}
BENCHMARK(changeAfterSave)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(5);

void writerEncode(benchmark::State &state)
{
    const QList<MessageSummary> list = summaries(u"acct-a"_qs, int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> encoded = JsonCodec::encode(list);
        bytes = encoded->size();
        benchmark::DoNotOptimize(encoded);
    }
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(writerEncode)->Arg(50'000)->Arg(150'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the window reads after every change: the rows of All Inboxes, then every count the sidebar,
// the rail and the tab bar show.
void readSidebarCounts(const MailStore &store)
{
    for (const MailboxSelection &box :
         {MailboxSelection::allInboxes(), MailboxSelection::needsReply(), MailboxSelection::starred(),
          MailboxSelection::snoozed(), MailboxSelection::allDrafts(), MailboxSelection::allSpam()})
        benchmark::DoNotOptimize(store.unreadCount(box));
    for (const Account &account : store.sidebarAccounts())
        benchmark::DoNotOptimize(store.unreadCount(MailboxSelection::accountInbox(account.id)));
    for (InboxCategory tab :
         {InboxCategory::primary, InboxCategory::updates, InboxCategory::promotions, InboxCategory::social})
        benchmark::DoNotOptimize(store.mailLists().categoryUnread(tab));
    for (const QList<Folder> &list : store.folders()) {
        for (const Folder &folder : list)
            benchmark::DoNotOptimize(store.mailLists().folderUnread(folder));
    }
    benchmark::DoNotOptimize(store.mailLists().smartBoxCounts());
}

struct ClickedStore {
    QTemporaryDir dir;
    MailStore store{dir.path()};
    QList<QString> ids;
    int clicks = 0;

    explicit ClickedStore(int messages, bool grouped = false)
    {
        GeneratedMailbox::fill(store, 5, messages);
        store.changeSettings([grouped](AppSettings &settings) { settings.groupConversations = grouped; });
        store.setSelection(MailboxSelection::allInboxes());
        // Fifty messages spread over the mailbox by id, never by the table's order: that order follows the
        // container's hashing, and which messages a run changes (inbox or not, a long conversation or none)
        // moved a change's cost from under a millisecond to tens of them between runs and builds.
        QList<QString> all = store.messages().keys();
        std::sort(all.begin(), all.end());
        for (qsizetype i = 0; i < 50; ++i)
            ids.append(all[i * all.size() / 50]);
        store.listItems();
        readSidebarCounts(store);
    }
    // Marks one message read or unread, as a click in the list does.
    void click()
    {
        MessageSummary message = store.messages().value(ids[clicks++ % ids.size()]);
        message.seen = !message.seen;
        store.setMessage(message);
    }
};

// Floors, not what the user waits for (bench_LargeMailbox measures that): a click's change through setMessage
// alone, then what the window reads (the list, every count, or both) from caches that follow the change, with
// conversations ungrouped, no event loop and nothing in flight.
template <typename Read>
void floorAfterClick(benchmark::State &state, Read read)
{
    ClickedStore clicked(int(state.range(0)));
    for (auto _ : state) {
        clicked.click();
        read(clicked.store);
    }
}
const auto readList = [](const MailStore &store) { benchmark::DoNotOptimize(store.listItems().size()); };
const auto readWindow = [](const MailStore &store) {
    readList(store);
    readSidebarCounts(store);
};
BENCHMARK_CAPTURE(floorAfterClick, wholeWindow, readWindow)->Arg(5'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Other single changes, then the whole window: a flag, a label, a move to the archive (the message comes back
// under a new id), and mail arriving and going; the `grouped` cases with conversations grouped, where a change
// regroups the conversations it touches.
template <typename Change>
void afterChange(benchmark::State &state, Change change, bool grouped = false)
{
    ClickedStore clicked(int(state.range(0)), grouped);
    int round = 0;
    for (auto _ : state) {
        MessageSummary message = clicked.store.messages().value(clicked.ids[round % clicked.ids.size()]);
        clicked.ids[round % clicked.ids.size()] = change(clicked.store, message, round);
        ++round;
        readWindow(clicked.store);
    }
}
const auto flag = [](MailStore &store, MessageSummary message, int) {
    message.flagged = !message.flagged;
    store.setMessage(message);
    return message.id;
};
const auto label = [](MailStore &store, MessageSummary message, int) {
    message.labelIDs = message.labelIDs.isEmpty() ? QList<QString>{u"l1"_qs} : QList<QString>();
    store.setMessage(message);
    return message.id;
};
const auto move = [](MailStore &store, MessageSummary message, int round) {
    store.removeMessage(message.id);
    message.folderRawPath = message.folderRawPath == u"Archive" ? u"INBOX"_qs : u"Archive"_qs;
    message.id = u"moved/%1"_qs.arg(round);
    store.setMessage(message);
    return message.id;
};
const auto arriveAndGo = [](MailStore &store, MessageSummary message, int round) {
    MessageSummary arrived = message;
    arrived.id = u"arrived/%1"_qs.arg(round);
    arrived.messageID = arrived.id + u"@bench.example"_qs;
    arrived.seen = false;
    store.setMessage(arrived);
    readWindow(store);
    store.removeMessage(arrived.id);
    return message.id;
};
BENCHMARK_CAPTURE(afterChange, flag, flag)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(afterChange, label, label)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(afterChange, move, move)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(afterChange, arriveReadGo, arriveAndGo)->Arg(100'000)->Unit(benchmark::kMillisecond);
const auto read = [](MailStore &store, MessageSummary message, int) {
    store.setSeen({message.id}, !message.seen, false);
    return message.id;
};
BENCHMARK_CAPTURE(afterChange, readGrouped, read, true)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(afterChange, flagGrouped, flag, true)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(afterChange, moveGrouped, move, true)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(afterChange, arriveReadGoGrouped, arriveAndGo, true)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floorAfterClick, listOnly, readList)->Arg(5'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floorAfterClick, countsOnly, readSidebarCounts)->Arg(5'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A floor: the first list of a store loaded from disk as the application loads it, then asked for its rows at
// once. The time is the first list's alone; `load_ms` is the loading before it, which includes whatever the load
// works out ahead for the list.
void floorColdFirstList(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        MailStore seed(dir.path());
        GeneratedMailbox::fill(seed, 5, int(state.range(0)));
        seed.changeSettings([](AppSettings &settings) {
            settings.demoMode = false;
            settings.keepMonths = 1000;
        });
        seed.saveNow();
        seed.persistence().flush();
    }
    using Clock = std::chrono::steady_clock;
    double loadSeconds = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto store = std::make_unique<MailStore>(dir.path());
        const Clock::time_point loaded = Clock::now();
        rows = store->listItems().size();
        benchmark::DoNotOptimize(rows);
        const Clock::time_point listed = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(listed - loaded).count());
        loadSeconds += std::chrono::duration<double>(loaded - start).count();
        store.reset();
    }
    state.counters["load_ms"] = 1000 * loadSeconds / double(state.iterations());
    state.counters["rows"] = double(rows);
}
BENCHMARK(floorColdFirstList)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A floor: the window's reads when nothing changed.
void floorCachedReads(benchmark::State &state)
{
    ClickedStore clicked(int(state.range(0)));
    for (auto _ : state)
        readWindow(clicked.store);
}
BENCHMARK(floorCachedReads)->Arg(5'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// Archiving 1,000 selected rows of All Inboxes, then the list the window shows next; argument 1 with
// conversations grouped, which widens the targets to their conversations first. The window has read the
// list and the counts before the click; the selection is taken from the store's rows without keeping a copy
// of them, which would make the store copy every row it keeps on the next change.
void archiveSelection(benchmark::State &state)
{
    QTemporaryDir dir;
    MailStore store(dir.path());
    GeneratedMailbox::fill(store, 5, 150'000);
    const bool grouping = state.range(0) != 0;
    store.changeSettings([grouping](AppSettings &settings) {
        settings.groupConversations = grouping;
        settings.markRead = MarkReadPolicy::never;
    });
    store.setSelection(MailboxSelection::allInboxes());
    store.setAllTabs(true);
    for (auto _ : state) {
        state.PauseTiming();
        readSidebarCounts(store);
        const QList<ListItem> &rows = store.listItems();
        QSet<QString> selected;
        for (qsizetype i = 0; i < rows.size() && selected.size() < 1000; ++i)
            selected.insert(rows[i].message.id);
        store.open(QString(rows.first().message.id));
        store.setSelectedIDs(selected);
        state.ResumeTiming();
        store.move(std::nullopt, FolderRole::archive, u"Archived"_qs);
        benchmark::DoNotOptimize(store.listItems().size());
    }
    state.counters["messages"] = double(store.messages().size());
}
BENCHMARK(archiveSelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestModes::setArguments({u"bench_Store"_qs});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

