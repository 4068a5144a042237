#include "GeneratedMailbox.h"
#include "LabelPrompt.h"
#include "MailStore.h"
#include "MessageExport.h"
#include "PaletteModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

// The palette on the mailbox size it is built for: each keystroke searches every message for the rows.
// The contacts the contacts panel lists are bench_StoreMeta's "contacts".

namespace {

constexpr int mailbox = 25'000;

struct Open {
    QTemporaryDir dir;
    MailStore store{dir.path()};
    LabelPrompt labels{store};
    MessageExport exporter{store};
    std::unique_ptr<PaletteModel> palette;

    Open()
    {
        GeneratedMailbox::fill(store, 11, mailbox);
        store.setSelection(MailboxSelection::allInboxes());
        store.windowState().setShowPalette(true);
        palette = std::make_unique<PaletteModel>(store, labels, exporter);
    }
};

// One keystroke's rows for a word that a sixth of the subjects hold: the query alternates between the
// word and the word with a space after it, which searches alike.
void paletteRowsForAWord(benchmark::State &state)
{
    Open open;
    const QString word = u"invoice"_qs;
    bool spaced = false;
    for (auto _ : state) {
        open.palette->setQuery(spaced ? word + u' ' : word);
        spaced = !spaced;
        benchmark::DoNotOptimize(open.palette->rowCount());
    }
    state.counters["messages"] = double(open.store.messages().size());
    state.counters["rows"] = double(open.palette->rowCount());
}
BENCHMARK(paletteRowsForAWord)->Unit(benchmark::kMillisecond);

// Thirteen keys typed into the open palette, each timed until its rows are set with the event loop run to idle,
// on mailboxes of the given size: the worst and the median per key over the rounds, and the worst of all.
void typing(benchmark::State &state)
{
    QTemporaryDir dir;
    MailStore store{dir.path()};
    LabelPrompt labels{store};
    MessageExport exporter{store};
    GeneratedMailbox::fill(store, 11, int(state.range(0)));
    store.setSelection(MailboxSelection::allInboxes());
    store.windowState().setShowPalette(true);
    PaletteModel palette(store, labels, exporter);
    const auto settle = [] {
        QEventLoop loop;
        for (int round = 0; round < 10'000 && loop.processEvents(QEventLoop::AllEvents); ++round) {
        }
    };
    settle();
    const QString typed = u"lunch invoice"_qs;
    QList<QList<double>> perKey(typed.size());
    QList<double> all;
    for (auto _ : state) {
        palette.setQuery(QString());
        settle();
        for (qsizetype key = 1; key <= typed.size(); ++key) {
            QElapsedTimer timer;
            timer.start();
            palette.setQuery(typed.left(key));
            settle();
            benchmark::DoNotOptimize(palette.rowCount());
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            perKey[key - 1].append(ms);
            all.append(ms);
        }
    }
    for (qsizetype key = 0; key < perKey.size(); ++key)
        state.counters[QStringLiteral("key%1_worst_ms").arg(key + 1, 2, 10, QChar(u'0')).toStdString()]
            = *std::max_element(perKey[key].cbegin(), perKey[key].cend());
    std::sort(all.begin(), all.end());
    state.counters["worst_ms"] = all.last();
    state.counters["median_ms"] = all[all.size() / 2];
    state.counters["messages"] = double(store.messages().size());
}
BENCHMARK(typing)->Arg(10'000)->Arg(50'000)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The mail list searched for one word on mailboxes of the given size: the time from the search text being set
// until the list's rows are read, worst and median over the rounds.
void storeSearch(benchmark::State &state)
{
    QTemporaryDir dir;
    MailStore store{dir.path()};
    GeneratedMailbox::fill(store, 11, int(state.range(0)));
    store.setSelection(MailboxSelection::allInboxes());
    benchmark::DoNotOptimize(store.listItems().size());
    QList<double> all;
    qsizetype rows = 0;
    for (auto _ : state) {
        store.setSearchText(QString());
        benchmark::DoNotOptimize(store.listItems().size());
        QElapsedTimer timer;
        timer.start();
        store.setSearchText(u"lunch"_qs);
        rows = store.listItems().size();
        all.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(all.begin(), all.end());
    state.counters["worst_ms"] = all.last();
    state.counters["median_ms"] = all[all.size() / 2];
    state.counters["rows"] = double(rows);
}
BENCHMARK(storeSearch)->Arg(10'000)->Arg(50'000)->Arg(100'000)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
