#include "FileStamp.h"
#include "GeneratedMailbox.h"
#include "GuiBenchmarks.h"
#include "ListCard.h"
#include "ListRowModel.h"
#include "MailStore.h"
#include "Persistence.h"
#include "SidebarModel.h"
#include "SmartTabs.h"
#include "TestModes.h"
#include "Timestamp.h"
#include "VIPStrip.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <map>
#include <memory>
#include <unistd.h>

// What the user of a large mailbox waits for, on data roots the store wrote itself: a click on a row with the
// window's models attached, the event loop run until it has nothing left to do; a start up to the first rows;
// the first frame of the real program; the memory a loaded summary holds. Each reports the median and the
// worst of its series, as wall time and as the main thread's CPU time.

namespace {

double threadCPUms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The median and the worst of one measure over a series.
struct Series {
    QList<double> values;

    void add(double value) { values.append(value); }
    double median() const
    {
        QList<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0 : sorted[sorted.size() / 2];
    }
    double worst() const { return values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend()); }
    void report(benchmark::State &state, const char *name) const
    {
        state.counters[std::string(name) + "_median_ms"] = median();
        state.counters[std::string(name) + "_worst_ms"] = worst();
    }
};

// Wall and main-thread CPU time of one step.
struct Stopwatch {
    QElapsedTimer wall;
    double cpu = threadCPUms();
    Stopwatch() { wall.start(); }
    void stop(Series &wallSeries, Series &cpuSeries) const
    {
        wallSeries.add(double(wall.nsecsElapsed()) / 1e6);
        cpuSeries.add(threadCPUms() - cpu);
    }
};

// Runs the event loop until no event waits, as the application's loop would between two inputs.
void settle()
{
    QEventLoop loop;
    for (int round = 0; round < 10'000 && loop.processEvents(QEventLoop::AllEvents); ++round) {
    }
}

// A data root of the generated mailbox with `messages` summaries, saved by the store as the application saves
// it; one per size for the whole run.
QString dataRoot(int messages)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> roots;
    std::unique_ptr<QTemporaryDir> &dir = roots[messages];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        MailStore seed(dir->path());
        GeneratedMailbox::fill(seed, 5, messages);
        seed.changeSettings([](AppSettings &settings) {
            settings.demoMode = false;
            // The window a returning user meets, not the first-run tour.
            settings.finishedOnboarding = true;
            settings.keepMonths = 1000;
            // The application's defaults where the generator sets its own.
            settings.groupConversations = AppSettings().groupConversations;
            settings.markRead = AppSettings().markRead;
        });
        seed.saveNow();
        seed.persistence().flush();
    }
    return dir->path();
}

// The models of the main window that follow the store: the list card, the sidebar, the tabs and the VIP strip.
struct Window {
    explicit Window(MailStore &store) : list(store), sidebar(store, true), tabs(store), vips(store) {}
    ListCard list;
    SidebarModel sidebar;
    SmartTabs tabs;
    VIPStrip vips;
};

// One new message as the sync engine hands a fetched batch to the store.
void landBatch(MailStore &store, const MessageSummary &arrived)
{
    store.changeMessages({arrived});
}

// Nothing arrives between two clicks: a person reading mail.
void landNothing(MailStore &, const MessageSummary &) {}

// The table replaced whole, as a folder whose UIDs changed or a removed account replaces it.
void replaceTable(MailStore &store, const MessageSummary &arrived)
{
    MessageTable messages = store.messages();
    messages.insert(arrived.id, arrived);
    store.setMessages(std::move(messages));
}

// What the window reads after a click once its models have followed: the VIP strip, the reader's
// conversation of the opened message, the sidebar's and the smart boxes' counts and the dock badge.
void readAsTheWindow(MailStore &store, Window &window, const QString &opened)
{
    benchmark::DoNotOptimize(window.vips.chips());
    const auto message = store.messages().constFind(opened);
    if (message != store.messages().cend())
        benchmark::DoNotOptimize(store.mailLists().conversation(*message));
    for (const MailboxSelection &selection : {MailboxSelection::allInboxes(), MailboxSelection::vips(),
                                              MailboxSelection::starred(), MailboxSelection::label(u"l1"_qs),
                                              MailboxSelection::smart(u"sf2"_qs)})
        benchmark::DoNotOptimize(store.unreadCount(selection));
    benchmark::DoNotOptimize(store.mailLists().smartBoxCounts());
    benchmark::DoNotOptimize(store.mailLists().listSections());
}

// The store's clock, moved on by a minute and a second before each click: a person reads for a while
// between two clicks, and no cache may turn the next click into a rebuild for its age.
struct ReadingPause {
    double shift = 0;
    void pass()
    {
        shift += 61;
        Timestamp::setShift(shift);
    }
    ~ReadingPause() { Timestamp::setShift(0); }
};

// A click on one of the top rows of All Inboxes, then the event loop to idle and the window's reads. Before
// each click the clock moves on past any age limit, and a sync batch has just landed (second argument 0) or
// the table was replaced whole (1), or nothing arrived (2), and a save has been queued: with a replacement, its
// warm-up and the save are still in flight when the click comes.
void click(benchmark::State &state)
{
    const int messages = int(state.range(0));
    const auto land = state.range(1) == 1 ? replaceTable : state.range(1) == 2 ? landNothing : landBatch;
    MailStore store(dataRoot(messages));
    store.setSelection(MailboxSelection::allInboxes());
    Window window(store);
    settle();
    Series wall, cpu;
    ReadingPause pause;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pause.pass();
        // The row under the pointer as the view shows it: the store's list, read here, would wait for the
        // warm-up the replacement starts.
        const ListRowModel &shown = *window.list.rows();
        const QString id
            = shown.rowCount() == 0 ? QString() : shown.row(round % std::min(shown.rowCount(), 20)).id();
        MessageSummary arrived = store.messages().cbegin().value();
        arrived.id = u"bench-arrival-%1"_qs.arg(round);
        arrived.messageID = u"<%1@bench.example>"_qs.arg(arrived.id);
        land(store, arrived);
        store.saveNow();
        ++round;
        state.ResumeTiming();
        const Stopwatch watch;
        window.list.click(id, 0);
        settle();
        readAsTheWindow(store, window, id);
        watch.stop(wall, cpu);
        state.SetIterationTime(wall.values.last() / 1e3);
        state.PauseTiming();
        store.persistence().flush();
        settle();
        state.ResumeTiming();
    }
    wall.report(state, "wall");
    cpu.report(state, "cpu");
}
BENCHMARK(click)->ArgsProduct({{10'000, 100'000, 200'000}, {0, 1, 2}})->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// Archiving 1,000 selected rows of All Inboxes through the list pane, the event loop run to idle and the window's
// reads after it; then its undo the same way. The two series run alternately on one store.
void archiveAndUndo(benchmark::State &state)
{
    const int messages = int(state.range(0));
    MailStore store(dataRoot(messages));
    store.setSelection(MailboxSelection::allInboxes());
    store.setAllTabs(true);
    Window window(store);
    settle();
    while (store.mailLists().warmingUp()) {
        QThread::msleep(5);
        settle();
    }
    settle();
    Series archive, undo, archiveCPU, undoCPU;
    for (auto _ : state) {
        state.PauseTiming();
        const ListRowModel &shown = *window.list.rows();
        QSet<QString> selected;
        for (int i = 0; i < shown.rowCount() && selected.size() < 1000; ++i)
            selected.insert(shown.row(i).id());
        const QString opened = shown.row(0).id();
        store.setSelectedIDs(selected);
        settle();
        state.ResumeTiming();
        const Stopwatch archiving;
        window.list.archiveSelection();
        settle();
        readAsTheWindow(store, window, opened);
        archiving.stop(archive, archiveCPU);
        const Stopwatch undoing;
        store.undoLast();
        settle();
        readAsTheWindow(store, window, opened);
        undoing.stop(undo, undoCPU);
        state.SetIterationTime((archive.values.last() + undo.values.last()) / 1e3);
        state.PauseTiming();
        store.persistence().flush();
        settle();
        state.ResumeTiming();
    }
    archive.report(state, "archive");
    undo.report(state, "undo");
    archiveCPU.report(state, "archive_cpu");
    undoCPU.report(state, "undo_cpu");
}
BENCHMARK(archiveAndUndo)->Arg(100'000)->Arg(200'000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The sample mailbox's data root with the tour finished: its first frame is the sample's main window.
QString sampleRoot()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        MailStore seed(dir.path());
        seed.changeSettings([](AppSettings &settings) { settings.finishedOnboarding = true; });
        seed.saveNow();
        seed.persistence().flush();
        made = true;
    }
    return dir.path();
}

// From an existing data root to the first rows the list card hands to the view, the load included; then on to
// idle: the warm-up the load leaves behind taken over and no event waiting. Both with the tour finished: the
// sample mailbox's (0) and generated ones.
void start(benchmark::State &state)
{
    const QString root = state.range(0) == 0 ? sampleRoot() : dataRoot(int(state.range(0)));
    Series wall, cpu, idle;
    int rows = 0;
    for (auto _ : state) {
        const Stopwatch watch;
        auto store = std::make_unique<MailStore>(root);
        auto list = std::make_unique<ListCard>(*store);
        rows = list->rows()->rowCount();
        watch.stop(wall, cpu);
        state.SetIterationTime(wall.values.last() / 1e3);
        state.PauseTiming();
        while (store->mailLists().warmingUp()) {
            QThread::msleep(1);
            settle();
        }
        settle();
        idle.add(double(watch.wall.nsecsElapsed()) / 1e6);
        list.reset();
        store.reset();
        state.ResumeTiming();
    }
    wall.report(state, "wall");
    cpu.report(state, "cpu");
    idle.report(state, "idle");
    state.counters["rows"] = rows;
}
BENCHMARK(start)->Arg(0)->Arg(10'000)->Arg(100'000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

qint64 residentBytes()
{
    QFile statm(u"/proc/self/statm"_qs);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Resident memory a loaded store holds per summary, with the list shown and the warm-up taken over.
void residentPerSummary(benchmark::State &state)
{
    const int messages = int(state.range(0));
    const QString root = dataRoot(messages);
    Series perSummary;
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 before = residentBytes();
        {
            MailStore store(root);
            ListCard list(store);
            // The load no longer waits for the warm-up: what the window holds is measured once it is taken over.
            while (store.mailLists().warmingUp()) {
                QThread::msleep(5);
                settle();
            }
            settle();
            perSummary.add(double(residentBytes() - before) / messages);
        }
        malloc_trim(0);
    }
    state.counters["bytes_per_summary_median"] = perSummary.median();
    state.counters["bytes_per_summary_worst"] = perSummary.worst();
    state.counters["MB_per_10k_median"] = perSummary.median() * 10'000 / 1e6;
}
BENCHMARK(residentPerSummary)->Arg(10'000)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The program itself, offscreen, from its start to the first frame of its main window (it says when with
// WRENFIELD_HITCHES=1): on the sample mailbox and on a data root of the given size, in turns.
std::optional<double> firstFrameMs(const QString &path, const QString &dataHome)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_qs, dataHome);
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    environment.insert(u"WRENFIELD_HITCHES"_qs, u"1"_qs);
    environment.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_qs, u"1"_qs);
    // A bus of nobody's: no other running copy takes the start over, no keychain is asked.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path=/nonexistent"_qs);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    program.start(path, {});
    QByteArray seen;
    std::optional<double> frame;
    while (!frame && timer.elapsed() < 120'000 && program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(100);
        seen += program.readAll();
        if (seen.contains("first frame"))
            frame = double(timer.nsecsElapsed()) / 1e6;
    }
    program.kill();
    program.waitForFinished();
    if (!frame)
        std::fprintf(stderr, "firstFrame: no frame; the program said: %s\n", seen.right(2000).constData());
    return frame;
}

// A fresh copy of a data root as the data home's, for one launch: the program may write to it.
void copyRoot(const QString &source, const QTemporaryDir &home)
{
    QDir(home.path()).removeRecursively();
    QDir().mkpath(home.filePath(u"Wrenfield"_qs));
    QProcess copy;
    copy.start(u"cp"_qs, {u"-a"_qs, source + u"/."_qs, home.filePath(u"Wrenfield"_qs)});
    copy.waitForFinished(-1);
}

// Both with the tour finished: the main window of the sample mailbox against that of a large data root.
// WRENFIELD_PROGRAM in the environment runs another build of the program; WRENFIELD_PROGRAM_BEFORE an earlier
// build as well, launched in turns with it, so that before and after come from one run ("before_" counters).
void firstFrame(benchmark::State &state)
{
    const int messages = int(state.range(0));
    QTemporaryDir sample, large;
    const QString source = dataRoot(messages);
    struct Build {
        QString program;
        Series sample, large;
    };
    QList<Build> builds{{qEnvironmentVariable("WRENFIELD_PROGRAM", QStringLiteral(WRENFIELD_PROGRAM)), {}, {}}};
    if (const QString before = qEnvironmentVariable("WRENFIELD_PROGRAM_BEFORE"); !before.isEmpty())
        builds.append({before, {}, {}});
    for (auto _ : state) {
        for (Build &build : builds) {
            copyRoot(source, large);
            copyRoot(sampleRoot(), sample);
            const std::optional<double> onSample = firstFrameMs(build.program, sample.path());
            const std::optional<double> onLarge = firstFrameMs(build.program, large.path());
            if (!onSample || !onLarge) {
                state.SkipWithError("the program showed no frame");
                return;
            }
            build.sample.add(*onSample);
            build.large.add(*onLarge);
        }
        state.SetIterationTime(builds.first().large.values.last() / 1e3);
    }
    for (qsizetype i = 0; i < builds.size(); ++i) {
        const std::string prefix = i == 0 ? "" : "before_";
        builds[i].sample.report(state, (prefix + "sample").c_str());
        builds[i].large.report(state, (prefix + "large").c_str());
        state.counters[prefix + "ratio_median"] = builds[i].large.median() / builds[i].sample.median();
    }
}
BENCHMARK(firstFrame)->Arg(100'000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each file under `root` with its stamp.
QHash<QString, FileStamp> fileStamps(const QString &root)
{
    QHash<QString, FileStamp> found;
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        found.insert(path, FileStamp::of(path));
    }
    return found;
}

// A launch with no input on a fresh copy of a data root whose mail holds snoozes that ended while nothing ran
// (one message in forty): the load, the window's wake of ended snoozes, the warm-up taken over and a save it
// left pending written out. Reports the megabytes the launch wrote and the main thread's time in the wake.
void launchWrites(benchmark::State &state)
{
    const QString source = dataRoot(int(state.range(0)));
    QTemporaryDir home;
    const QString root = home.filePath(u"Wrenfield"_qs);
    Series written, wake, wakeCPU;
    for (auto _ : state) {
        state.PauseTiming();
        copyRoot(source, home);
        const auto before = fileStamps(root);
        state.ResumeTiming();
        {
            MailStore store(root);
            ListCard list(store);
            const Stopwatch watch;
            store.wakeSchedule().wakeSnoozedOnLaunch();
            watch.stop(wake, wakeCPU);
            while (store.mailLists().warmingUp()) {
                QThread::msleep(1);
                settle();
            }
            settle();
            if (store.savePending())
                store.saveNow();
            store.persistence().flush();
        }
        qint64 bytes = 0;
        const auto after = fileStamps(root);
        for (auto file = after.cbegin(); file != after.cend(); ++file) {
            if (before.value(file.key()) != file.value())
                bytes += QFileInfo(file.key()).size();
        }
        written.add(double(bytes) / 1e6);
    }
    state.counters["written_MB_median"] = written.median();
    state.counters["written_MB_worst"] = written.worst();
    wake.report(state, "wake");
    wakeCPU.report(state, "wake_cpu");
}
BENCHMARK(launchWrites)->Arg(10'000)->Arg(100'000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    TestModes::setArguments({u"bench_LargeMailbox"_qs});
    return runGuiBenchmarks(argc, argv);
}
