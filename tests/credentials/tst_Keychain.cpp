/*
 * Exercises the process-wide Keychain functions over a MemoryKeychainBackend whose counters
 * (reads, prompts) and switches (locked, hangs, failWrites, promptAnswer) reveal what reached the
 * store. The cases cover the cache in front of the backend, moving items from the earlier service
 * to the app service, and the pause after a declined prompt, measured with an injected clock. They
 * also cover logging and exceptions on failed writes, timeouts on a store that never answers, and
 * the first-come order of AsyncLock, which serializes keychain operations. Keychain state is
 * global, so every case starts from freshMemory().
 */
#include "CredentialsTestSupport.h"

#include "AsyncLock.h"
#include "Keychain.h"
#include "MemoryKeychainBackend.h"

#include <QtTest>

using TestSupport::run;

namespace {

// Installs a new backend and clears the cache, the clock and the timeouts. This undoes anything a
// previous case installed, including a clock left pointing at a local of a case that returned
// early from a failed check.
std::shared_ptr<MemoryKeychainBackend> freshMemory()
{
    auto memory = std::make_shared<MemoryKeychainBackend>();
    Keychain::setBackend(memory);
    Keychain::resetForTesting();
    Keychain::setClockForTesting({});
    Keychain::setTimeouts({});
    return memory;
}

QByteArray stored(const MemoryKeychainBackend &memory, const QString &service, const QString &key)
{
    // A missing item yields a default item, so the result is an empty array rather than an error.
    return memory.items.value({service, key}).data;
}

QStringList g_log;
void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QByteArray(context.category) == "wrenfield.credentials")
        g_log.append(message);
}

}

class tst_Keychain : public QObject {
    Q_OBJECT

private slots:
    void roundTripUpdatesInPlace();
    void migratesFromEarlierService();
    void migrationKeepsNewerItem();
    void refusedReadWithoutPromptIsNotRemembered();
    void refusedInteractiveReadPausesFor600Seconds();
    void storeEndsPause();
    void removeClearsCache();
    void nonUtf8ReadsAsAbsent();
    void failedSetIsLogged();
    void stuckStoreTimesOut();
    void operationsRunInArrivalOrder();
    void setPasswordUsesAccountKey();
};

void tst_Keychain::roundTripUpdatesInPlace()
{
    auto memory = freshMemory();
    const QString service = Keychain::appService();
    // The second store updates the existing item: one entry, the label built as "Wrenfield: " plus
    // the key, and the newer data.
    run(Keychain::store(u"first"_qs, u"password:acct-1"_qs, service, false));
    run(Keychain::store(u"second"_qs, u"password:acct-1"_qs, service, false));
    QCOMPARE(memory->items.size(), 1);
    QCOMPARE(memory->items.value({service, u"password:acct-1"_qs}).label, u"Wrenfield: password:acct-1"_qs);
    QCOMPARE(stored(*memory, service, u"password:acct-1"_qs), QByteArray("second"));

    // A fresh process (empty cache) reads the store itself.
    Keychain::resetForTesting();
    QCOMPARE(run(Keychain::read(u"password:acct-1"_qs, service, false)), std::optional<QString>(u"second"_qs));
    const int readsBefore = memory->reads;
    // The read above filled the cache, so get() must not touch the backend's read count.
    QCOMPARE(run(Keychain::get(u"password:acct-1"_qs, service, false)), std::optional<QString>(u"second"_qs));
    QCOMPARE(memory->reads, readsBefore);   // served from the cache

    QCOMPARE(run(Keychain::read(u"password:missing"_qs, service, false)), std::optional<QString>());
}

void tst_Keychain::migratesFromEarlierService()
{
    auto memory = freshMemory();
    memory->items.insert({Keychain::earlierService(), u"oauth:acct-2"_qs}, {"{\"old\":1}", u"Old label"_qs});

    // An item found only under the earlier service is moved: removed there, and rewritten under
    // the app service with the new label and its data unchanged.
    QCOMPARE(run(Keychain::read(u"oauth:acct-2"_qs, Keychain::appService(), false)), std::optional<QString>(u"{\"old\":1}"_qs));
    QVERIFY(!memory->items.contains({Keychain::earlierService(), u"oauth:acct-2"_qs}));
    const auto moved = memory->items.value({Keychain::appService(), u"oauth:acct-2"_qs});
    QCOMPARE(moved.data, QByteArray("{\"old\":1}"));
    QCOMPARE(moved.label, u"Wrenfield: oauth:acct-2"_qs);

    // Reads under another service never look at the earlier one.
    memory->items.insert({Keychain::earlierService(), u"k"_qs}, {"v", {}});
    QCOMPARE(run(Keychain::read(u"k"_qs, u"other.service"_qs, false)), std::optional<QString>());
    QVERIFY(memory->items.contains({Keychain::earlierService(), u"k"_qs}));
}

void tst_Keychain::migrationKeepsNewerItem()
{
    auto memory = freshMemory();
    memory->items.insert({Keychain::earlierService(), u"password:a"_qs}, {"old", {}});
    memory->items.insert({Keychain::appService(), u"password:a"_qs}, {"new", {}});
    // When both services hold the key, the app-service item wins and the earlier one is left alone
    // until remove() deletes both.
    QCOMPARE(run(Keychain::read(u"password:a"_qs, Keychain::appService(), false)), std::optional<QString>(u"new"_qs));
    // Removing the key also removes the earlier twin.
    run(Keychain::remove(u"password:a"_qs, Keychain::appService()));
    QVERIFY(memory->items.isEmpty());
}

void tst_Keychain::refusedReadWithoutPromptIsNotRemembered()
{
    auto memory = freshMemory();
    memory->items.insert({Keychain::appService(), u"password:x"_qs}, {"pw", {}});
    memory->locked = true;

    // A non-interactive read of a locked store throws without prompting, and the refusal isn't
    // recorded.
    QVERIFY_THROWS_EXCEPTION(Keychain::AccessError, run(Keychain::read(u"password:x"_qs, Keychain::appService(), false)));
    QCOMPARE(memory->prompts, 0);
    // Not recorded as refused: a get with prompts asks at once and, unlocked, succeeds.
    QCOMPARE(run(Keychain::get(u"password:x"_qs, Keychain::appService(), false)), std::optional<QString>());
    QCOMPARE(memory->prompts, 0);
    QCOMPARE(run(Keychain::get(u"password:x"_qs, Keychain::appService(), true)), std::optional<QString>(u"pw"_qs));
    QCOMPARE(memory->prompts, 1);
}

void tst_Keychain::refusedInteractiveReadPausesFor600Seconds()
{
    auto memory = freshMemory();
    double now = 1'000'000;
    // The injected clock makes the pause exact. The decline happens at 1'000'000, so 1'000'599 is
    // still inside the pause and 1'000'600 is past it, even though the backend would now unlock.
    Keychain::setClockForTesting([&now] { return now; });
    memory->items.insert({Keychain::appService(), u"ai:openai"_qs}, {"key", {}});
    memory->locked = true;
    memory->promptAnswer = MemoryKeychainBackend::PromptAnswer::decline;

    QCOMPARE(run(Keychain::get(u"ai:openai"_qs, Keychain::appService(), true)), std::optional<QString>());
    QCOMPARE(memory->prompts, 1);

    // Within 600 s nothing reaches the store, with or without prompts.
    memory->promptAnswer = MemoryKeychainBackend::PromptAnswer::unlock;
    const int readsBefore = memory->reads;
    now += 599;
    QCOMPARE(run(Keychain::get(u"ai:openai"_qs, Keychain::appService(), true)), std::optional<QString>());
    QCOMPARE(run(Keychain::get(u"ai:openai"_qs, Keychain::appService(), false)), std::optional<QString>());
    // During the pause neither kind of get reaches the backend: the read and prompt counts stay
    // where the decline left them.
    QCOMPARE(memory->reads, readsBefore);
    QCOMPARE(memory->prompts, 1);

    // At 600 s the next interactive get asks again.
    now += 1;
    QCOMPARE(run(Keychain::get(u"ai:openai"_qs, Keychain::appService(), true)), std::optional<QString>(u"key"_qs));
    QCOMPARE(memory->prompts, 2);
    Keychain::setClockForTesting({});
}

void tst_Keychain::storeEndsPause()
{
    auto memory = freshMemory();
    double now = 50;
    Keychain::setClockForTesting([&now] { return now; });
    memory->locked = true;
    memory->promptAnswer = MemoryKeychainBackend::PromptAnswer::decline;
    QCOMPARE(run(Keychain::get(u"password:p"_qs, Keychain::appService(), true)), std::optional<QString>());

    memory->locked = false;
    // The clock never moves here. Only the successful store can have lifted the pause that the
    // declined prompt started at 50, so the interactive get that follows returns the new value.
    run(Keychain::store(u"fresh"_qs, u"password:p"_qs, Keychain::appService(), false));
    QCOMPARE(run(Keychain::get(u"password:p"_qs, Keychain::appService(), true)), std::optional<QString>(u"fresh"_qs));
    Keychain::setClockForTesting({});
}

void tst_Keychain::removeClearsCache()
{
    auto memory = freshMemory();
    run(Keychain::store(u"v"_qs, u"password:r"_qs, Keychain::appService(), true));
    QCOMPARE(run(Keychain::read(u"password:r"_qs, Keychain::appService(), false)), std::optional<QString>(u"v"_qs));
    run(Keychain::remove(u"password:r"_qs, Keychain::appService()));
    const int readsBefore = memory->reads;
    // After remove(), the read must go to the backend again (reads grow), which shows the cached
    // value was dropped, not just returned as empty.
    QCOMPARE(run(Keychain::read(u"password:r"_qs, Keychain::appService(), false)), std::optional<QString>());
    QVERIFY(memory->reads > readsBefore);
    // Removing a missing item is no error.
    QCOMPARE(run(Keychain::remove(u"password:r"_qs, Keychain::appService())), KeychainStatus::success);
}

void tst_Keychain::nonUtf8ReadsAsAbsent()
{
    auto memory = freshMemory();
    // Bytes that aren't valid UTF-8 read as an absent item rather than as an error.
    memory->items.insert({Keychain::appService(), u"password:bin"_qs}, {QByteArray("\xff\xfe\x80", 3), {}});
    QCOMPARE(run(Keychain::read(u"password:bin"_qs, Keychain::appService(), false)), std::optional<QString>());
}

void tst_Keychain::failedSetIsLogged()
{
    auto memory = freshMemory();
    memory->failWrites = KeychainStatus::authFailed;
    g_log.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    // set() reports a failed write only through the log, with one line naming the key and the
    // system's description, never the secret. setPassword and store throw WriteError carrying the
    // status.
    run(Keychain::set(u"invented-secret-value"_qs, u"ai:custom"_qs, Keychain::appService()));
    qInstallMessageHandler(previous);
    QCOMPARE(g_log.size(), 1);
    QCOMPARE(g_log.first(), u"Wrenfield Keychain write for ai:custom failed: Couldn't save to the keyring: "
                            "The user name or passphrase you entered is not correct."_qs);
    QVERIFY(!g_log.first().contains(u"invented-secret-value"_qs));

    QVERIFY_THROWS_EXCEPTION(Keychain::WriteError, run(Keychain::setPassword(u"pw"_qs, u"acct"_qs)));
    try {
        run(Keychain::store(u"pw"_qs, u"k"_qs, Keychain::appService(), false));
        QFAIL("store did not throw");
    } catch (const Keychain::WriteError &error) {
        QCOMPARE(error.status, KeychainStatus::authFailed);
    }
    // A status the system has no sentence for.
    QCOMPARE(Keychain::WriteError(-1).errorDescription(), u"Couldn't save to the keyring: error -1"_qs);
}

void tst_Keychain::stuckStoreTimesOut()
{
    auto memory = freshMemory();
    // Both timeouts are cut to 100 and 150 ms so the hung backend is abandoned quickly. An
    // unanswered interactive read becomes an AccessError, and a write becomes WriteError with
    // timedOut.
    Keychain::setTimeouts({std::chrono::milliseconds(100), std::chrono::milliseconds(150)});
    memory->hangs = true;
    // A prompt nobody answers: the read is a refusal, the write a failure, and the lock is free again.
    QVERIFY_THROWS_EXCEPTION(Keychain::AccessError, run(Keychain::read(u"password:h"_qs, Keychain::appService(), true)));
    try {
        run(Keychain::store(u"v"_qs, u"password:h"_qs, Keychain::appService(), false));
        QFAIL("store did not throw");
    } catch (const Keychain::WriteError &error) {
        QCOMPARE(error.status, KeychainStatus::timedOut);
    }
    // The operation lock must be free after both timeouts, or every later keychain call would wait
    // forever.
    QVERIFY(!Keychain::operations().busy());
    memory->hangs = false;
    // Lets the abandoned backend calls finish, so nothing hung carries into the next case.
    memory->releaseHung();
    Keychain::setTimeouts({});
}

void tst_Keychain::operationsRunInArrivalOrder()
{
    AsyncLock lock;
    QList<int> order;
    // Each worker appends its id on entry and the negated id on leaving. Worker 1 holds the lock
    // while spinning the event loop for 20 ms, which gives the queued workers a chance to run.
    auto worker = [](AsyncLock &l, QList<int> &out, int id, int holdMs) -> QCoro::Task<> {
        auto guard = co_await l.acquire();
        out.append(id);
        TestSupport::spin(holdMs);
        out.append(-id);
    };
    // The three tasks are created, and each requests the lock, in the order 1, 2, 3 before any is
    // awaited. Exclusive holding in that order gives 1, -1, 2, -2, 3, -3.
    auto all = [&]() -> QCoro::Task<> {
        auto first = worker(lock, order, 1, 20);
        auto second = worker(lock, order, 2, 0);
        auto third = worker(lock, order, 3, 0);
        co_await first;
        co_await second;
        co_await third;
    };
    run(all());
    QCOMPARE(order, (QList<int>{1, -1, 2, -2, 3, -3}));
    QVERIFY(!lock.busy());
}

void tst_Keychain::setPasswordUsesAccountKey()
{
    auto memory = freshMemory();
    run(Keychain::setPassword(u"invented-pw"_qs, u"ACCT-9"_qs));
    // The key is "password:" followed by the account id, with its case kept.
    QCOMPARE(stored(*memory, Keychain::appService(), u"password:ACCT-9"_qs), QByteArray("invented-pw"));
}

QTEST_GUILESS_MAIN(tst_Keychain)
#include "tst_Keychain.moc"
