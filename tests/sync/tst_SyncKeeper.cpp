/*
 * Tests when SyncKeeper makes, replaces or only syncs account engines, using a store whose engine
 * factory builds FakeEngine objects that just count what is asked of them. Each Fixture holds two
 * real accounts and one demo account, routes each engine's counts into a per-account Calls entry,
 * and starts the keeper on the store in its constructor, so every test begins with a running
 * keeper. The tests then feed the keeper wakes, network path reports or an activation, and read
 * the counts back with value(), which gives zeros for an account whose engine was never made.
 */
#include "MailStore.h"
#include "QuietEngine.h"
#include "SyncKeeper.h"
#include "SyncStatus.h"
#include "Timestamp.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Records what the store and the keeper ask of an account's engine.
struct Calls {
    // Number of engines the factory built for the account; a reconnection shows here as one more.
    int made = 0;
    // start() calls on this account's engines.
    int starts = 0;
    // stop() calls, as when a reconnection replaces an engine.
    int stops = 0;
    // syncOnce() calls, that is, mail checks without a new engine.
    int passes = 0;
};

// Does no network work: start, stop and syncOnce only count, so the tests see only the keeper's
// decisions.
class FakeEngine : public QuietEngine {
public:
    explicit FakeEngine(Calls &c) : calls(c) { ++calls.made; }
    void start() override { ++calls.starts; }
    void stop() override { ++calls.stops; }
    QCoro::Task<void> syncOnce(QStringList, bool) override
    {
        ++calls.passes;
        co_return;
    }
    // Refers to the Fixture's entry for this account, made by calls[id] when the factory runs.
    Calls &calls;
};

Account account(const QString &id, bool demo = false)
{
    Account a;
    a.id = id;
    a.email = id + u"@example.test"_qs;
    a.isDemo = demo;
    return a;
}

struct Fixture {
    Fixture() : store(root.path())
    {
        // "sample" is the demo account; the wake test expects it never gets an engine.
        store.setAccounts({account(u"a"_qs), account(u"b"_qs), account(u"sample"_qs, true)});
        store.setEngineFactory([this](const QString &id, MailStore &) -> std::shared_ptr<AccountEngine> {
            return std::make_shared<FakeEngine>(calls[id]);
        });
        keeper.timing = {0.2, 0.15, 60};
        keeper.start(store);
    }
    QTemporaryDir root;
    MailStore store;
    QHash<QString, Calls> calls;
    SyncKeeper keeper;
};

} // namespace

// When the keeper replaces engines and when it only checks mail.
class tst_SyncKeeper : public QObject {
    Q_OBJECT
private slots:
    // "b" is marked as needing sign-in, so only "a" is reconnected; two wakes in a row still give
    // one start.
    void wakeReconnectsRealAccountsOnce()
    {
        Fixture f;
        QSet<QString> needing{u"b"_qs};
        f.store.syncProgress().setAccountsNeedingSignIn(needing);
        f.keeper.woke();
        f.keeper.woke();
        QTRY_VERIFY(!f.keeper.reconnectPending());
        QCOMPARE(f.calls.value(u"a"_qs).starts, 1);
        QCOMPARE(f.calls.value(u"b"_qs).made, 0);
        QCOMPARE(f.calls.value(u"sample"_qs).made, 0);
        QCOMPARE(f.store.syncState().value(u"a"_qs).phase, SyncStatus::Phase::connecting);
        // A second wake stops the engine it made and starts a new one.
        f.keeper.woke();
        QTRY_VERIFY(!f.keeper.reconnectPending());
        QCOMPARE(f.calls.value(u"a"_qs).stops, 1);
        QCOMPARE(f.calls.value(u"a"_qs).made, 2);
    }

    // Each Path is usable-or-not plus interface names; a reconnection follows a changed name set,
    // not a changed order, and a return from unusable.
    void pathChanges_data()
    {
        QTest::addColumn<QList<SyncKeeper::Path>>("paths");
        QTest::addColumn<int>("reconnections");
        using P = SyncKeeper::Path;
        QTest::newRow("first report only records") << QList{P{true, {u"eth0"_qs}}} << 0;
        QTest::newRow("new interface") << QList{P{true, {u"eth0"_qs}}, P{true, {u"wlan0"_qs}}} << 1;
        QTest::newRow("same names in another order")
            << QList{P{true, {u"eth0"_qs, u"wlan0"_qs}}, P{true, {u"wlan0"_qs, u"eth0"_qs}}} << 0;
        QTest::newRow("unusable, then usable again")
            << QList{P{true, {u"eth0"_qs}}, P{false, {}}, P{true, {u"eth0"_qs}}} << 1;
    }
    void pathChanges()
    {
        QFETCH(QList<SyncKeeper::Path>, paths);
        QFETCH(int, reconnections);
        Fixture f;
        for (const auto &path : paths)
            f.keeper.pathChanged(path);
        // Gives any delayed reconnection time to run before the count is read.
        QTest::qWait(400);
        QCOMPARE(f.calls.value(u"a"_qs).made, reconnections);
    }

    // A path change soon after a wake replaces the wake's reconnection: one reconnection in all.
    void wakeThenPathChangeReconnectOnce()
    {
        Fixture f;
        f.keeper.pathChanged({true, {u"eth0"_qs}});
        f.keeper.woke();
        f.keeper.pathChanged({true, {u"wlan0"_qs}});
        QTest::qWait(500);
        QCOMPARE(f.calls.value(u"a"_qs).made, 1);
    }

    // sinceLastPass is how many seconds before now the newest pass of "a" ended; no value means no
    // pass recorded.
    void activation_data()
    {
        QTest::addColumn<std::optional<double>>("sinceLastPass");
        QTest::addColumn<int>("passes");
        QTest::newRow("30 s after the newest pass") << std::optional<double>(30) << 0;
        QTest::newRow("61 s after") << std::optional<double>(61) << 1;
        QTest::newRow("no pass ever") << std::optional<double>() << 1;
    }
    void activation()
    {
        QFETCH(std::optional<double>, sinceLastPass);
        QFETCH(int, passes);
        Fixture f;
        QHash<QString, double> updated;
        if (sinceLastPass)
            updated.insert(u"a"_qs, Timestamp::now() - *sinceLastPass);
        f.store.syncProgress().setLastUpdated(updated);
        f.keeper.activated();
        // Read right after activated() returns, with no wait.
        QCOMPARE(f.calls.value(u"a"_qs).passes, passes);
        QCOMPARE(f.calls.value(u"b"_qs).passes, passes);
        QVERIFY(!f.store.toast());
    }

    // A sealed store: the keeper refuses to start at all.
    void sealedStoreStartsNothing()
    {
        QTemporaryDir root;
        MailStore store(root.path(), StoreReach::sealed);
        SyncKeeper keeper;
        keeper.start(store);
        QVERIFY(!keeper.started());
    }
};

QTEST_GUILESS_MAIN(tst_SyncKeeper)
#include "tst_SyncKeeper.moc"
