// The date texts of the list: one row's date (rows call it while drawing) and the day split of a long list.

#include "DaySection.h"
#include "ListDate.h"
#include "MessageSummary.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

struct Row {
    MessageSummary message;
};

const LocaleCalendar &berlin()
{
    static const LocaleCalendar calendar(SearchCalendar{QTimeZone("Europe/Berlin"), Qt::Monday}, u"en_US"_qs);
    return calendar;
}

constexpr double now = 1'710'430'200; // Thursday 14 March 2024, 15:30 in Berlin

void BM_ListDateInjected(benchmark::State &state)
{
    double date = now;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ListDate::list(date, now, berlin()));
        date -= 7'919; // walks through today, the last week and older dates
        if (date < now - 400 * 86'400)
            date = now;
    }
}
BENCHMARK(BM_ListDateInjected);

void BM_ListDateSystemClock(benchmark::State &state)
{
    const double at = now;
    for (auto _ : state)
        benchmark::DoNotOptimize(ListDate::list(at));
}
BENCHMARK(BM_ListDateSystemClock);

void BM_GroupSections(benchmark::State &state)
{
    QList<Row> rows;
    for (int i = 0; i < state.range(0); ++i) {
        Row row;
        row.message.date = now - double(i) * 900;
        rows.append(row);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(DaySection::group(rows, now, berlin()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupSections)->Arg(5'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
