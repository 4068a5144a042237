#include "JsonCodec.h"
#include "MailStore.h"
#include "Persistence.h"
#include "SaveScheduler.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// A writer killed at any moment leaves every file either in its old or its new complete version:
// no later start needs a salvage.
class tst_CrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesWholeFiles();
    void queuedMessageOutlivesKill();
    void busyStoreStillSaves();
};

namespace {

const QString account = u"acct-1"_qs;
// Large enough that a write takes a while and a kill often lands inside one.
constexpr int messagesPerGeneration = 400;
// Kill rounds, each inside a write that follows two whole ones.
constexpr int rounds = 40;

// Each generation writes all three files; every record of a file carries the generation number, so
// a file mixing two generations or cut short is caught.
void writeGeneration(Persistence &persistence, int generation)
{
    SavedState state = StoreFixtures::state();
    state.vips = {QString::number(generation)};
    for (int i = 0; i < 500; ++i)
        state.knownSenders.append(u"g%1-%2@fixture.example"_qs.arg(generation).arg(i));
    persistence.saveState(state);
    QList<Folder> folders;
    for (int i = 0; i < 50; ++i) {
        Folder folder = StoreFixtures::folder(account, u"F%1"_qs.arg(i), FolderRole::other);
        folder.uidNext = std::uint32_t(generation);
        folders.append(folder);
    }
    persistence.saveFolders(folders, account);
    QList<MessageSummary> messages;
    for (int i = 0; i < messagesPerGeneration; ++i)
        messages.append(StoreFixtures::message(account, u"INBOX"_qs, std::uint32_t(i), generation));
    persistence.saveMessages(messages, account);
    persistence.flush();
}

// Writes generation after generation, telling `done` after each whole one.
[[noreturn]] void writeForever(const QString &root, int start, int done)
{
    Persistence persistence(root);
    for (int generation = start;; ++generation) {
        writeGeneration(persistence, generation);
        const char mark = 'g';
        if (::write(done, &mark, 1) != 1)
            std::_Exit(1);
    }
}

int generationOf(const SavedState &state)
{
    return state.vips.value(0).toInt();
}

} // namespace

void tst_CrashSafety::killedWriterLeavesWholeFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    QElapsedTimer clock;
    clock.start();

    for (int round = 0; round < rounds; ++round) {
        // The kill waits for two whole generations, then lands at a random moment of the third, however
        // slowly this build or a busy machine writes.
        int done[2];
        QVERIFY(::pipe(done) == 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(done[0]);
            writeForever(root, round * 1000, done[1]);
        }
        ::close(done[1]);
        bool reaped = false;
        // A failed check returns early: the writer must not outlive it.
        const auto reap = qScopeGuard([&] {
            if (!reaped) {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
            }
            ::close(done[0]);
        });
        char mark = 0;
        QVERIFY2(::read(done[0], &mark, 1) == 1, "the writer stopped before its first generation");
        QElapsedTimer generation;
        generation.start();
        QVERIFY2(::read(done[0], &mark, 1) == 1, "the writer stopped before its second generation");
        const qint64 writeMicroseconds = std::max<qint64>(generation.nsecsElapsed() / 1000, 1000);
        ::usleep(useconds_t(QRandomGenerator::global()->bounded(writeMicroseconds)));
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        reaped = true;
        QVERIFY(WIFSIGNALED(status));

        // The restart: every file decodes strictly, as one generation, whole, and holds at least the
        // second generation, which was finished before the kill.
        const QByteArray stateBytes = StoreFixtures::readFile(root + u"/state.json"_qs);
        bool salvaged = true;
        const std::optional<SavedState> state = Persistence::decodeState(stateBytes, &salvaged);
        QVERIFY2(state && !salvaged, "state.json is missing or needed a salvage");
        const int stateGeneration = generationOf(*state);
        QVERIFY(stateGeneration > round * 1000);
        QCOMPARE(state->knownSenders.size(), 500);
        QVERIFY(state->knownSenders.last().startsWith(u"g%1-"_qs.arg(stateGeneration)));
        const std::optional<QList<Folder>> folders =
            JsonCodec::decode<QList<Folder>>(StoreFixtures::readFile(root + u"/Mail/acct-1/folders.json"_qs));
        QVERIFY2(folders, "folders.json is missing or not whole");
        QCOMPARE(folders->size(), 50);
        QCOMPARE(folders->first().uidNext, folders->last().uidNext);
        const std::optional<QList<MessageSummary>> messages = JsonCodec::decode<QList<MessageSummary>>(
            StoreFixtures::readFile(root + u"/Mail/acct-1/messages.json"_qs));
        QVERIFY2(messages, "messages.json is missing or not whole");
        QCOMPARE(messages->size(), messagesPerGeneration);
        QCOMPARE(messages->first().date, messages->last().date);
        QCOMPARE(QDir(root).entryList({u"state.unreadable-*"_qs}, QDir::Files).size(), 0);
    }

    qInfo("%d kills in %lld ms", rounds, clock.elapsed());
    // A restart clears what killed writers left beside the real files.
    Persistence restart(root);
    const QStringList leftovers = QDir(root).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(leftovers == QStringList{u"state.json"_qs}, qPrintable(leftovers.join(u", ")));
}

namespace {

// The child of queuedMessageOutlivesKill: "<root> <message id>" in this variable.
const char queueChild[] = "WRENFIELD_CRASH_QUEUE_CHILD";
// Kill rounds; each starts a whole store.
constexpr int queueRounds = 12;
// A kill lands this long at most after the message was queued.
constexpr int killWithinMicroseconds = 100'000;

// Opens the store on the root, queues one message to send later, says so and waits to be killed.
int queueAndWait(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList given = qEnvironmentVariable(queueChild).split(u' ');
    MailStore store(given.value(0));
    OutgoingMessage message;
    message.id = given.value(1);
    message.accountID = account;
    message.from = MailAddress{QString(), u"noor@fixture.example"_qs};
    message.to = {MailAddress{QString(), u"ann@fixture.example"_qs}};
    message.subject = given.value(1);
    message.sendAt = 4'000'000'000;
    store.enqueue(message, true);
    std::fputs("queued\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

} // namespace

// The composer closes once a message is queued: a crash right after must not lose it. Each round
// kills a store within 100 ms of its enqueue; the next start finds every message queued so far.
void tst_CrashSafety::queuedMessageOutlivesKill()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList queued;
    for (int round = 0; round < queueRounds; ++round) {
        const QString id = u"queued-%1"_qs.arg(round);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(queueChild), dir.path() + u' ' + id);
        child.setProcessEnvironment(environment);
        child.setProgram(QCoreApplication::applicationFilePath());
        child.start();
        QVERIFY(child.waitForStarted());
        while (!child.canReadLine())
            QVERIFY2(child.waitForReadyRead(), qPrintable(QString::fromUtf8(child.readAllStandardError())));
        QCOMPARE(child.readLine(), QByteArray("queued\n"));
        QThread::usleep(QRandomGenerator::global()->bounded(killWithinMicroseconds));
        child.kill();
        QVERIFY(child.waitForFinished());
        queued.append(id);

        // What the next start finds: the state file and the files queued messages are kept in first.
        QStringList kept;
        {
            const MailStore next(dir.path());
            for (const OutgoingMessage &message : next.outgoing())
                kept.append(message.id);
        }
        kept.sort();
        QStringList expected = queued;
        expected.sort();
        QCOMPARE(kept, expected);
    }
}

// Changes that never pause for the save delay (a long pass, typing) still reach the disk: on the store's
// clock, a call every 100 ms, each far shorter than the delay, with the event loop running between them.
void tst_CrashSafety::busyStoreStillSaves()
{
    QTemporaryDir dir;
    MailStore store(dir.path());
    if (store.savePending())
        store.saveNow();
    store.persistence().flush();
    const QString path = dir.path() + u"/state.json"_qs;
    QFile::remove(path);
    qint64 now = 0;
    store.saveScheduler().setClock([&now] { return now; });
    int step = 0;
    for (; now <= SaveScheduler::maxWaitMs && !QFileInfo::exists(path); now += 100, ++step) {
        store.userCollections().setVips({u"vip%1@example.org"_qs.arg(step)});
        store.scheduleSave();
        QCoreApplication::processEvents();
        store.persistence().flush();
    }
    // Saved within the burst, or due at once when its last call came.
    QVERIFY(QFileInfo::exists(path) || store.saveScheduler().wait() == 0);
    QTRY_VERIFY(QFileInfo::exists(path));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(queueChild))
        return queueAndWait(argc, argv);
    QCoreApplication app(argc, argv);
    tst_CrashSafety test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_CrashSafety.moc"
