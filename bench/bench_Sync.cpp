// Synchronisation against a loopback Dovecot, each figure beside a baseline measured in the same
// run: the first sync of an inbox's summaries beside the same FETCH over a bare socket, backfill
// beside mbsync (Debian's isync) pulling the same folder, and a pass over unchanged CONDSTORE
// folders beside one round trip of their STATUS commands.
#include "DovecotAccount.h"
#include "GeneratedMailbox.h"
#include "IMAPClient.h"
#include "LineProxy.h"
#include "LoopbackPeers.h"
#include "MaildirFill.h"
#include "Persistence.h"
#include "RawSession.h"
#include "RunTask.h"
#include "Timestamp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

#include <sys/resource.h>

namespace {

// The inbox of the first sync holds more than the 300 newest it fetches.
constexpr int inboxMessages = 3000;
constexpr int firstSyncCount = 300;
constexpr int archiveMessages = 10000;
// Every role folder of the unchanged account holds mail: an empty folder is always selected.
constexpr int roleFolderMessages = 50;
const QStringList roleFolders{u"INBOX"_qs, u"Sent"_qs, u"Drafts"_qs, u"Junk"_qs, u"Trash"_qs, u"Archive"_qs};
// Old mail: no pass fetches bodies ahead on another connection while the clock runs.
const double mailDate = Timestamp::now() - 90 * 86400;

class Peer {
public:
    // Empty when running and filled; otherwise why not.
    const QString &start()
    {
        if (started)
            return why;
        started = true;
        const PeerStart peer = dovecot.start(false);
        if (!peer.started())
            return why = peer.why;
        why = MaildirFill::fill(dovecot, u"alice"_qs, u"INBOX"_qs, inboxMessages, u"inbox"_qs, mailDate);
        if (why.isEmpty())
            why = MaildirFill::fill(dovecot, u"bob"_qs, u"Archive"_qs, archiveMessages, u"archive"_qs, mailDate);
        for (const QString &folder : roleFolders)
            if (why.isEmpty())
                why = MaildirFill::fill(dovecot, u"carol"_qs, folder, roleFolderMessages, folder.toLower(), mailDate);
        return why;
    }

    DovecotPeer dovecot;

private:
    bool started = false;
    QString why;
};

Peer peer;

int held(const DovecotAccount &account, const QString &folder)
{
    int n = 0;
    for (const MessageSummary &m : account.store.messages())
        n += m.accountID == account.accountID && m.folderRawPath == folder;
    return n;
}

// The figures of the run, printed together at the end.
struct Figure {
    QString line;
};
QList<Figure> figures;

// Runs the event loop until `done` holds, looking every millisecond. QTest::qWaitFor sleeps 10 ms
// each time the event queue runs dry, so a backfill waiting on its socket would lie idle on the
// benchmark's account, as it never does under the application's own event loop.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double threadCPUms()
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// Every thread of this process: the backfill's pool work as well as its main thread.
double processCPUms()
{
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

// The children this process waited for, mbsync among them.
double childrenCPUms()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

bool startOrSkip(benchmark::State &state)
{
    if (const QString &why = peer.start(); !why.isEmpty()) {
        state.SkipWithError(qPrintable(u"skipped: "_qs + why));
        return false;
    }
    return true;
}

// A new account's first inbox pass (sign-in, folder list, STATUS, SELECT, the newest 300
// summaries read into the store) beside a bare socket that signs in, selects and sends the same
// FETCH. Both sides in turn within each iteration, so a change of load weighs on both alike.
void BM_FirstSyncVersusRawSocket(benchmark::State &state)
{
    if (!startOrSkip(state))
        return;
    const QByteArray items = IMAPClient(ServerConfig{}, {}, {}, std::nullopt).summaryItems(2048).toUtf8();
    const QByteArray fetch = "FETCH " + QByteArray::number(inboxMessages - firstSyncCount + 1) + ":* " + items;
    double engineTotal = 0, rawTotal = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        {
            DovecotAccount account(peer.dovecot, u"alice"_qs);
            account.connectTo(peer.dovecot.imapPort);
            timer.start();
            TestSupport::run(account.engine->syncOnce({}, true));
            engineTotal += double(timer.nsecsElapsed()) / 1e6;
            if (held(account, u"INBOX"_qs) != firstSyncCount) {
                state.SkipWithError("the first pass did not fetch the newest summaries");
                return;
            }
        }
        timer.start();
        RawSession raw(peer.dovecot.imapPort);
        raw.send("LOGIN alice " + DovecotAccount::passwords.value(u"alice"_qs).toUtf8());
        raw.send("SELECT INBOX");
        const QByteArray answer = raw.send(fetch);
        rawTotal += double(timer.nsecsElapsed()) / 1e6;
        if (answer.count(" FETCH (") != firstSyncCount) {
            state.SkipWithError("the bare FETCH failed");
            return;
        }
        raw.send("LOGOUT");
    }
    const double n = double(state.iterations());
    state.counters["client_ms"] = engineTotal / n;
    state.counters["raw_ms"] = rawTotal / n;
    state.counters["ratio"] = engineTotal / rawTotal;
    figures.append({u"first sync of %1 summaries: %2 ms, same FETCH over a bare socket: %3 ms, ratio %4 (aim: 2.00 or less)"_qs
                        .arg(firstSyncCount)
                        .arg(engineTotal / n, 0, 'f', 1)
                        .arg(rawTotal / n, 0, 'f', 1)
                        .arg(engineTotal / rawTotal, 0, 'f', 2)});
}
BENCHMARK(BM_FirstSyncVersusRawSocket)->Unit(benchmark::kMillisecond)->Iterations(5);

// mbsync pulling `folder` of bob into a fresh Maildir without fsync: messages per second, or
// nothing when it failed.
std::optional<double> mbsyncRate(const QString &folder, int expected)
{
    QTemporaryDir dir;
    // mbsync makes the folders of a store, not the store itself.
    QDir(dir.path()).mkdir(u"mail"_qs);
    const QString config = dir.filePath(u"mbsyncrc"_qs);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    // The fixture's invented credentials; a loopback Dovecot accepts LOGIN without TLS.
    file.write(u"FSync no\n\nIMAPAccount bench\nHost 127.0.0.1\nPort %1\nUser bob\nPass %4\nSSLType None\n"
               "AuthMechs LOGIN\n\nIMAPStore far\nAccount bench\n\nMaildirStore near\nPath %2/\nInbox %2/INBOX\n\n"
               "Channel pull\nFar :far:%3\nNear :near:%3\nCreate Near\nSync Pull\nSyncState *\n"_qs
                   .arg(peer.dovecot.imapPort)
                   .arg(dir.filePath(u"mail"_qs), folder, DovecotAccount::passwords.value(u"bob"_qs))
                   .toUtf8());
    file.close();
    QProcess mbsync;
    QElapsedTimer timer;
    timer.start();
    mbsync.start(u"mbsync"_qs, {u"-q"_qs, u"-c"_qs, config, u"pull"_qs});
    if (!mbsync.waitForFinished(600000) || mbsync.exitCode() != 0) {
        std::fprintf(stderr, "mbsync: %s\n", mbsync.readAllStandardError().constData());
        return std::nullopt;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const QDir cur(dir.filePath(u"mail/"_qs + folder + u"/cur"_qs));
    const QDir fresh(dir.filePath(u"mail/"_qs + folder + u"/new"_qs));
    const qsizetype pulled = cur.entryList(QDir::Files).size() + fresh.entryList(QDir::Files).size();
    if (pulled != expected)
        return std::nullopt;
    return double(pulled) / seconds;
}

// The backfill's FETCHes over a bare socket: signs in as bob, selects `folder` and asks for the summaries
// of its `count` messages in batches of the backfill's size, one in flight at a time, reading each answer
// without parsing it. What the server alone takes per message on one connection: no client on one
// connection fetches these items faster. Messages per second, or nothing when a step failed.
std::optional<double> bareFetchRate(const QString &folder, int count)
{
    // The backfill's batch size and preview length.
    constexpr int batch = 1000;
    const QByteArray items = IMAPClient(ServerConfig{}, {}, {}, std::nullopt).summaryItems(1024).toUtf8();
    QElapsedTimer timer;
    timer.start();
    RawSession raw(peer.dovecot.imapPort);
    raw.send("LOGIN bob " + DovecotAccount::passwords.value(u"bob"_qs).toUtf8());
    raw.send("SELECT " + folder.toUtf8());
    qsizetype fetched = 0;
    for (int first = 1; first <= count; first += batch) {
        const int last = std::min(count, first + batch - 1);
        fetched += raw.send("FETCH " + QByteArray::number(first) + ':' + QByteArray::number(last) + ' ' + items)
                       .count(" FETCH (");
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    raw.send("LOGOUT");
    if (fetched != count)
        return std::nullopt;
    return double(fetched) / seconds;
}

// The backfill of a 10,000-message archive (summaries, after the first pass took the newest 150)
// beside mbsync pulling the whole folder, into a store that already holds the argument's number of
// messages of other accounts: what the store does after each batch grows with what it holds. mbsync
// downloads each message whole (about 560 bytes here); the backfill asks for flags, dates, size, body
// structure, the list's header fields and the first kilobyte of text, which for these messages is
// all of them, so both sides read every message through. The ratio is of messages per second. The same
// FETCHes over a bare socket show how much of the backfill's time the server needs on its own.
void BM_BackfillVersusMbsync(benchmark::State &state)
{
    const int alreadyHeld = int(state.range(0));
    if (!startOrSkip(state))
        return;
    if (QStandardPaths::findExecutable(u"mbsync"_qs).isEmpty()) {
        state.SkipWithError("skipped: mbsync is not installed (Debian package isync)");
        return;
    }
    double engineRate = 0, mbsyncTotal = 0, bareTotal = 0, slowestRate = 0, mainThreadMs = 0, processMs = 0,
           mbsyncMs = 0, warmUps = 0;
    for (auto _ : state) {
        DovecotAccount account(peer.dovecot, u"bob"_qs);
        if (alreadyHeld > 0) {
            const Account bob = *account.store.account(account.accountID);
            GeneratedMailbox::fill(account.store, 5, alreadyHeld);
            QList<Account> accounts = account.store.accounts();
            accounts.append(bob);
            account.store.setAccounts(accounts);
            // As after a start: the held mail is on disk and worked out, so the clock below runs for the
            // backfill alone, not for a save or a warm-up of what the generator just put in.
            account.store.saveNow();
            account.store.persistence().flush();
            if (!runUntil([&] { return !account.store.mailLists().warmingUp(); }, 600000)) {
                state.SkipWithError("the held mail's warm-up did not end");
                return;
            }
        }
        account.connectTo(peer.dovecot.imapPort);
        TestSupport::run(account.engine->syncOnce({}, false));
        const int before = held(account, u"Archive"_qs);
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCPUms();
        const double processBefore = processCPUms();
        const std::int64_t warmUpsBefore = account.store.mailLists().warmUpsStarted();
        if (!runUntil([&] { return !account.engine->backfilling(); }, 600000)) {
            state.SkipWithError("the backfill did not end");
            return;
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        mainThreadMs += threadCPUms() - cpuBefore;
        processMs += processCPUms() - processBefore;
        warmUps += double(account.store.mailLists().warmUpsStarted() - warmUpsBefore);
        const int added = held(account, u"Archive"_qs) - before;
        if (added + before != archiveMessages) {
            state.SkipWithError("the backfill did not fetch the whole folder");
            return;
        }
        engineRate += added / seconds;
        slowestRate = slowestRate == 0 ? added / seconds : std::min(slowestRate, added / seconds);
        const double childrenBefore = childrenCPUms();
        const std::optional<double> rate = mbsyncRate(u"Archive"_qs, archiveMessages);
        mbsyncMs += childrenCPUms() - childrenBefore;
        if (!rate) {
            state.SkipWithError("mbsync failed");
            return;
        }
        mbsyncTotal += *rate;
        const std::optional<double> bare = bareFetchRate(u"Archive"_qs, archiveMessages);
        if (!bare) {
            state.SkipWithError("the bare FETCHes failed");
            return;
        }
        bareTotal += *bare;
    }
    const double n = double(state.iterations());
    state.counters["backfill_per_s"] = engineRate / n;
    state.counters["mbsync_per_s"] = mbsyncTotal / n;
    state.counters["backfill_worst_per_s"] = slowestRate;
    state.counters["ours_per_mbsync"] = engineRate / mbsyncTotal;
    state.counters["bare_fetch_per_s"] = bareTotal / n;
    // What the window's thread spends on the backfill: the time it cannot answer the user.
    state.counters["main_thread_cpu_ms"] = mainThreadMs / n;
    // All the CPU of either side, the server's apart: the backfill's process, mbsync's.
    state.counters["process_cpu_ms"] = processMs / n;
    state.counters["mbsync_cpu_ms"] = mbsyncMs / n;
    state.counters["warm_ups"] = warmUps / n;
    figures.append({u"backfill beside %4 held messages: %1 messages/s (slowest %5), mbsync without fsync: %2 messages/s, "
                    "ours/mbsync %3 (aim: 1.00 or more), main thread CPU %6 ms (all threads %9 ms, mbsync's %10 ms), "
                    "%7 warm-ups; the same FETCHes over a bare socket: %8 messages/s"_qs
                        .arg(engineRate / n, 0, 'f', 0)
                        .arg(mbsyncTotal / n, 0, 'f', 0)
                        .arg(engineRate / mbsyncTotal, 0, 'f', 2)
                        .arg(alreadyHeld)
                        .arg(slowestRate, 0, 'f', 0)
                        .arg(mainThreadMs / n, 0, 'f', 0)
                        .arg(warmUps / n, 0, 'f', 1)
                        .arg(bareTotal / n, 0, 'f', 0)
                        .arg(processMs / n, 0, 'f', 0)
                        .arg(mbsyncMs / n, 0, 'f', 0)});
}
BENCHMARK(BM_BackfillVersusMbsync)->Arg(5'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A full pass over six role folders that did not change, on a kept connection, beside one round
// trip of the same six STATUS commands; a relay counts what the pass sent.
void BM_UnchangedCondstorePass(benchmark::State &state)
{
    if (!startOrSkip(state))
        return;
    LineProxy relay(peer.dovecot.imapPort);
    DovecotAccount account(peer.dovecot, u"carol"_qs);
    account.connectTo(relay.port());
    account.pass();
    // Straight to Dovecot: the relay runs on this thread, which the bare session's reads block.
    RawSession raw(peer.dovecot.imapPort);
    // The fixture's UTF-8 password travels as a literal.
    const QByteArray password = DovecotAccount::passwords.value(u"carol"_qs).toUtf8();
    raw.send("LOGIN carol {" + QByteArray::number(password.size()) + "+}\r\n" + password);
    QList<QByteArray> statuses;
    for (const QString &folder : roleFolders)
        statuses.append("STATUS \"" + folder.toUtf8() + "\" (MESSAGES UIDNEXT UIDVALIDITY HIGHESTMODSEQ)");
    relay.lines.clear();
    double passTotal = 0, rawTotal = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        TestSupport::run(account.engine->syncOnce({}, false));
        passTotal += double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        benchmark::DoNotOptimize(raw.send(statuses));
        rawTotal += double(timer.nsecsElapsed()) / 1e6;
    }
    const double n = double(state.iterations());
    int status = 0, select = 0, other = 0;
    QSet<QString> selected;
    for (const QByteArray &line : std::as_const(relay.lines)) {
        const QByteArray command = line.mid(line.indexOf(' ') + 1);
        if (command.startsWith("STATUS "))
            ++status;
        else if (command.startsWith("SELECT ") || command.startsWith("EXAMINE ")) {
            ++select;
            selected.insert(QString::fromUtf8(command));
        }
        else
            ++other;
    }
    state.counters["pass_ms"] = passTotal / n;
    state.counters["status_ms"] = rawTotal / n;
    state.counters["ratio"] = passTotal / rawTotal;
    figures.append({u"unchanged CONDSTORE pass: %1 ms, one round trip of its STATUS commands: %2 ms, ratio %3; "
                    "per pass %4 STATUS, %5 SELECT or EXAMINE, %6 other commands %7"_qs
                        .arg(passTotal / n, 0, 'f', 2)
                        .arg(rawTotal / n, 0, 'f', 2)
                        .arg(passTotal / rawTotal, 0, 'f', 2)
                        .arg(status / n)
                        .arg(select / n)
                        .arg(other / n)
                        .arg(selected.isEmpty() ? QString() : u"(selected: "_qs + selected.values().join(u", "_qs) + u')')});
}
BENCHMARK(BM_UnchangedCondstorePass)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    peer.dovecot.stop();
    for (const Figure &figure : std::as_const(figures))
        std::printf("%s\n", qPrintable(figure.line));
    return 0;
}
