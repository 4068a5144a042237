#include "GeneratedMailbox.h"
#include "LabelPrompt.h"
#include "MailStore.h"
#include "MessageExport.h"
#include "PaletteModel.h"
#include "PaletteSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>

// The palette on the mailbox sizes it is built for: each keystroke's rows, from the first key after start.
// The contacts the contacts panel lists are bench_StoreMeta's "contacts".

namespace {

constexpr int mailbox = 25'000;

// A program just started on a mailbox of the given size: its store filled and saved, a palette made, the event
// loop run once. Another seed is another mailbox, so that no index of an earlier one is followed.
struct Started {
    QTemporaryDir dir;
    MailStore store{dir.path()};
    LabelPrompt labels{store};
    MessageExport exporter{store};
    std::unique_ptr<PaletteModel> palette;
    bool answered = false;

    Started(int messages, quint32 seed)
    {
        GeneratedMailbox::fill(store, seed, messages);
        store.setSelection(MailboxSelection::allInboxes());
        store.windowState().setShowPalette(true);
        // A program started on its mail has none to write: the fill's save would stall a key's wait instead.
        store.saveNow();
        palette = std::make_unique<PaletteModel>(store, labels, exporter);
        QObject::connect(palette.get(), &PaletteModel::searched, [this] { answered = true; });
        QCoreApplication::processEvents();
    }

    // Types the query and runs the event loop until its found mail is in the rows; returns the longest the
    // window's thread was busy at once, in milliseconds.
    double type(const QString &query)
    {
        answered = false;
        QElapsedTimer busy;
        busy.start();
        palette->setQuery(query);
        double busiest = double(busy.nsecsElapsed()) / 1e6;
        while (!answered) {
            busy.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            busiest = std::max(busiest, double(busy.nsecsElapsed()) / 1e6);
            if (!answered)
                QThread::yieldCurrentThread();
        }
        benchmark::DoNotOptimize(palette->rowCount());
        return busiest;
    }
};

// One keystroke's rows for a word that a sixth of the subjects hold, until they are shown: the query alternates
// between the word and the word with a space after it, which searches alike.
void paletteRowsForAWord(benchmark::State &state)
{
    Started open(mailbox, 11);
    const QString word = u"invoice"_qs;
    bool spaced = false;
    for (auto _ : state) {
        open.type(spaced ? word + u' ' : word);
        spaced = !spaced;
    }
    state.counters["messages"] = double(open.store.messages().size());
    state.counters["rows"] = double(open.palette->rowCount());
}
BENCHMARK(paletteRowsForAWord)->Unit(benchmark::kMillisecond);

// Per key of every round: the stall is the longest the window's thread was busy at once, the answer the time
// until the key's rows are shown. Worst and median over every key, of the first key after start alone and of the
// keys after it.
struct Keys {
    QList<double> stalls;
    QList<double> answers;
    QList<double> firstStalls;
    QList<double> firstAnswers;
    QList<double> laterStalls;
    QList<double> laterAnswers;

    void report(benchmark::State &state) const
    {
        const auto put = [&](const char *name, QList<double> values) {
            std::sort(values.begin(), values.end());
            state.counters[std::string(name) + "_worst_ms"] = values.last();
            state.counters[std::string(name) + "_median_ms"] = values[values.size() / 2];
        };
        put("stall", stalls);
        put("answer", answers);
        put("key1_stall", firstStalls);
        put("key1_answer", firstAnswers);
        put("later_stall", laterStalls);
        put("later_answer", laterAnswers);
    }
};

// Thirteen keys typed from the first after start, on a fresh mailbox of the given size each round; `key` types
// one and returns its stall.
template <typename Key>
void typeKeys(benchmark::State &state, Key key)
{
    const QString typed = u"lunch invoice"_qs;
    Keys keys;
    quint32 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Started started(int(state.range(0)), 100 + round++);
        state.ResumeTiming();
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            QElapsedTimer wall;
            wall.start();
            const double stall = key(started, typed.left(length));
            const double answer = double(wall.nsecsElapsed()) / 1e6;
            keys.stalls.append(stall);
            keys.answers.append(answer);
            (length == 1 ? keys.firstStalls : keys.laterStalls).append(stall);
            (length == 1 ? keys.firstAnswers : keys.laterAnswers).append(answer);
        }
    }
    keys.report(state);
}

// The palette as it is: no index handed in, the first key typed as soon as the palette exists.
void typing(benchmark::State &state)
{
    typeKeys(state, [](Started &started, const QString &query) { return started.type(query); });
}
BENCHMARK(typing)->Arg(10'000)->Arg(50'000)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same keys searched as the palette searched before its search thread: mail and people on the window's
// thread, the index and the contacts built there by the first key. The stall is the answer.
void typingOnTheWindowsThread(benchmark::State &state)
{
    typeKeys(state, [](Started &started, const QString &query) {
        QElapsedTimer wall;
        wall.start();
        const PaletteSearch::Answer found = PaletteSearch::find(started.store, started.store.contacts(),
                                                                query.trimmed(), std::nullopt, [] { return false; });
        benchmark::DoNotOptimize(found.messages.size());
        return double(wall.nsecsElapsed()) / 1e6;
    });
}
BENCHMARK(typingOnTheWindowsThread)->Arg(10'000)->Arg(50'000)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond);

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
