#include "JsonCodec.h"
#include "Persistence.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// A writer killed at any moment leaves every file either in its old or its new complete version:
// no later start needs a salvage.
class tst_CrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesWholeFiles();
};

namespace {

const QString account = u"acct-1"_qs;
// Large enough that a write takes a while and a kill often lands inside one.
constexpr int messagesPerGeneration = 400;
// The loop is bounded in rounds and in time, whichever ends first.
constexpr int maxRounds = 300;
constexpr qint64 maxMilliseconds = 20'000;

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

[[noreturn]] void writeForever(const QString &root, int start)
{
    Persistence persistence(root);
    for (int generation = start;; ++generation)
        writeGeneration(persistence, generation);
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
    // Kills land anywhere within a few generations' time, however fast this build writes.
    QElapsedTimer clock;
    clock.start();
    {
        QTemporaryDir scratch;
        Persistence timing(scratch.path());
        writeGeneration(timing, 0);
    }
    const int baseWindow = int(std::max<qint64>(clock.nsecsElapsed() / 1000 * 3 / 2, 20000));
    int window = baseWindow;
    clock.restart();
    int rounds = 0;
    int lastState = -1;
    int statesSeen = 0;

    for (; rounds < maxRounds && clock.elapsed() < maxMilliseconds; ++rounds) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            writeForever(root, rounds * 1000);
        ::usleep(useconds_t(QRandomGenerator::global()->bounded(1000, window)));
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));

        // The restart: every file present decodes strictly, as one generation, whole.
        const QByteArray stateBytes = StoreFixtures::readFile(root + u"/state.json"_qs);
        if (stateBytes.isEmpty())
            window = std::min(window * 3 / 2, 2'000'000);
        if (!stateBytes.isEmpty()) {
            bool salvaged = true;
            const std::optional<SavedState> state = Persistence::decodeState(stateBytes, &salvaged);
            QVERIFY2(state && !salvaged, "state.json needed a salvage");
            const int generation = generationOf(*state);
            QCOMPARE(state->knownSenders.size(), 500);
            QVERIFY(state->knownSenders.last().startsWith(u"g%1-"_qs.arg(generation)));
            // A child that never got a file out (slow start, as under sanitizers) widens the window.
            if (generation != lastState) {
                ++statesSeen;
                window = std::max(baseWindow, window * 9 / 10);
            } else {
                window = std::min(window * 3 / 2, 2'000'000);
            }
            lastState = generation;
        }
        const QByteArray folderBytes = StoreFixtures::readFile(root + u"/Mail/acct-1/folders.json"_qs);
        if (!folderBytes.isEmpty()) {
            const std::optional<QList<Folder>> folders = JsonCodec::decode<QList<Folder>>(folderBytes);
            QVERIFY2(folders, "folders.json is not whole");
            QCOMPARE(folders->size(), 50);
            QCOMPARE(folders->first().uidNext, folders->last().uidNext);
        }
        const QByteArray messageBytes = StoreFixtures::readFile(root + u"/Mail/acct-1/messages.json"_qs);
        if (!messageBytes.isEmpty()) {
            const std::optional<QList<MessageSummary>> messages =
                JsonCodec::decode<QList<MessageSummary>>(messageBytes);
            QVERIFY2(messages, "messages.json is not whole");
            QCOMPARE(messages->size(), messagesPerGeneration);
            QCOMPARE(messages->first().date, messages->last().date);
        }
        QCOMPARE(QDir(root).entryList({u"state.unreadable-*"_qs}, QDir::Files).size(), 0);
    }

    qInfo("%d kills in %lld ms (window %d to %d ms); %d different state files seen", rounds, clock.elapsed(),
          baseWindow / 1000, window / 1000, statesSeen);
    // Slow builds (sanitizers) manage fewer rounds within the time bound.
    QVERIFY(rounds >= 10);
    // The kills landed at different moments: the files really were rewritten between them.
    QVERIFY(statesSeen > std::min(rounds / 10, 10));
    // A restart clears what killed writers left beside the real files.
    Persistence restart(root);
    const QStringList leftovers = QDir(root).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(leftovers == QStringList{u"state.json"_qs}, qPrintable(leftovers.join(u", ")));
}

QTEST_GUILESS_MAIN(tst_CrashSafety)
#include "tst_CrashSafety.moc"
