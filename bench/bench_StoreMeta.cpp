#include "GeneratedMailbox.h"
#include "MailStore.h"
#include "TestModes.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Local state and contacts on a large mailbox: a change to the local state of a thousand selected
// messages (with their copies in other folders), and the contacts and recipient suggestions, which
// read every message each time.

namespace {

constexpr int largeMailbox = 150'000;

struct LargeStore {
    QTemporaryDir dir;
    MailStore store{dir.path()};

    LargeStore()
    {
        GeneratedMailbox::fill(store, 5, largeMailbox);
        store.setSelection(MailboxSelection::allInboxes());
        benchmark::DoNotOptimize(store.listItems().size());
    }
};

// Pins and unpins 1,000 messages in turn, as the pin command on a large selection does; the window's
// list is read after each change.
void updateMetaOnThousand(benchmark::State &state)
{
    LargeStore large;
    const QList<QString> ids = large.store.messages().keys().mid(0, 1000);
    bool on = true;
    for (auto _ : state) {
        large.store.localState().update(ids, [on](LocalMeta &meta, MessageSummary &message) {
            meta.pinned = on;
            message.pinned = on;
        });
        on = !on;
        state.PauseTiming();
        benchmark::DoNotOptimize(large.store.listItems().size());
        state.ResumeTiming();
    }
    state.counters["entries"] = double(large.store.localState().entries().size());
}
BENCHMARK(updateMetaOnThousand)->Unit(benchmark::kMillisecond)->Iterations(10);

// The contacts after a change to the mail (a star), which is when they are worked out again.
void contacts(benchmark::State &state)
{
    LargeStore large;
    MessageSummary starred = large.store.messages().cbegin().value();
    qsizetype found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        starred.flagged = !starred.flagged;
        large.store.setMessage(starred);
        state.ResumeTiming();
        found = large.store.contacts().size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["contacts"] = double(found);
}
BENCHMARK(contacts)->Unit(benchmark::kMillisecond)->Iterations(10);

// One keystroke each, the mail unchanged while typing: the suggestions for "s", "se", "sen" ... "sender 12".
void suggestionsPerKeystroke(benchmark::State &state)
{
    LargeStore large;
    const QString typed = u"sender 12"_qs;
    int key = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ContactBook::suggestions(large.store.contacts(), typed.left(key % typed.size() + 1), 8).size());
        ++key;
    }
}
BENCHMARK(suggestionsPerKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(18);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestModes::setArguments({u"bench_StoreMeta"_qs});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
