#include "GeneratedMailbox.h"
#include "LabelPrompt.h"
#include "MailStore.h"
#include "MessageExport.h"
#include "PaletteModel.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
