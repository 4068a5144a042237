#include "ListCard.h"
#include "MailStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// What one change costs the list pane at a large mailbox's size: the store builds its rows again and the
// pane diffs them into the view's model. A frame is 16 ms; this must fit well inside one on one core.

namespace {

constexpr double newest = 1'781'085'600;

MessageSummary summary(std::uint32_t uid)
{
    MessageSummary value;
    value.accountID = u"acct"_qs;
    value.folderRawPath = u"INBOX"_qs;
    value.uid = uid;
    value.id = value.accountID + QChar(1) + value.folderRawPath + QChar(1) + QString::number(uid);
    value.messageID = u"<%1@bench.example>"_qs.arg(uid);
    value.from = MailAddress{u"Sender %1"_qs.arg(uid % 977), u"sender%1@bench.example"_qs.arg(uid % 977)};
    value.to = {MailAddress{u"Noor Bench"_qs, u"noor@bench.example"_qs}};
    value.subject = u"Quarterly update number %1 about the project"_qs.arg(uid);
    value.preview = u"Here is a short preview of message %1, about as long as a real list preview line is."_qs.arg(uid);
    value.date = newest - uid * 600.0;
    value.seen = uid % 3;
    return value;
}

struct Pane {
    QTemporaryDir dir;
    MailStore store{dir.path()};
    std::unique_ptr<ListCard> card;
    std::uint32_t next;

    explicit Pane(int rows) : next(std::uint32_t(rows) + 1)
    {
        store.removeDemo();
        Account account;
        account.id = u"acct"_qs;
        account.email = u"noor@bench.example"_qs;
        account.name = u"Bench"_qs;
        store.setAccounts({account});
        Folder inbox;
        inbox.accountID = u"acct"_qs;
        inbox.rawPath = inbox.path = u"INBOX"_qs;
        inbox.role = FolderRole::inbox;
        store.setFolders({{u"acct"_qs, {inbox}}});
        MessageTable messages;
        messages.reserve(rows);
        for (int i = 1; i <= rows; ++i) {
            const MessageSummary message = summary(std::uint32_t(i));
            messages.insert(message.id, message);
        }
        store.setMessages(std::move(messages));
        store.changeSettings([](AppSettings &settings) {
            settings.groupConversations = false;
            settings.smartInbox = false;
        });
        store.setSelection(MailboxSelection::allInboxes());
        card = std::make_unique<ListCard>(store);
    }
};

} // namespace

// One change, then the rows read again: with the pane, the store's rebuild and the diff into the view's
// model; without, the store's share alone. The change is a flag flipped on one message, or a new message
// arriving above the rows as a sync pass brings it.
void afterChange(benchmark::State &state)
{
    Pane pane(int(state.range(0)));
    const bool arrival = state.range(1) != 0;
    const bool withPane = state.range(2) != 0;
    std::uint32_t uid = 1;
    for (auto _ : state) {
        MessageSummary message;
        if (arrival) {
            message = summary(pane.next++);
            message.date = newest + pane.next;
        } else {
            message = pane.store.messages().value(summary(uid).id);
            message.flagged = !message.flagged;
            uid = uid % 5000 + 1;
        }
        pane.store.setMessage(message);
        if (withPane)
            pane.card->refresh();
        else
            benchmark::DoNotOptimize(pane.store.mailLists().listSections().size());
    }
    state.counters["rows"] = double(pane.store.listItems().size());
}
BENCHMARK(afterChange)
    ->ArgNames({"rows", "arrival", "pane"})
    ->ArgsProduct({{25'000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The model's share alone: the diff of 25,000 rows against the same rows with one changed, or one new on
// top.
void diffOnly(benchmark::State &state)
{
    const bool arrival = state.range(1) != 0;
    QList<ListItem> items;
    for (int i = 1; i <= state.range(0); ++i)
        items.append(ListItem{summary(std::uint32_t(i))});
    const QList<ListRowData::Flags> flags(items.size());
    Pane pane(0);
    ListRowModel model(pane.store, StoreClock::system());
    model.setRows(items, flags);
    std::uint32_t round = 0;
    for (auto _ : state) {
        ++round;
        if (arrival) {
            items.prepend(ListItem{summary(std::uint32_t(items.size()) + round)});
            model.setRows(items, QList<ListRowData::Flags>(items.size()));
        } else {
            items[round % 5000].message.flagged ^= true;
            model.setRows(items, flags);
        }
    }
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(diffOnly)->Args({25'000, 0})->Args({25'000, 1})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
