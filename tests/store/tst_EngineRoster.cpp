#include "EngineRoster.h"

#include "AsyncLock.h"
#include "ScriptedEngine.h"
#include "StoreFixtures.h"

#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(Account)

// The engines of the accounts without a store: which accounts get one, how long it is kept, what
// dropping it does to the engine and to the account's action queue, and which engines a start or a
// pass reaches.
class tst_EngineRoster : public QObject {
    Q_OBJECT

private slots:
    void whichAccountsGetAnEngine_data();
    void whichAccountsGetAnEngine();
    void droppingStopsTheEngineAndKeepsTheQueue();
    void startAndPassReachRealAccountsOnly_data();
    void startAndPassReachRealAccountsOnly();
};

namespace {

Account sample(const QString &id)
{
    Account account = StoreFixtures::account(id);
    account.isDemo = true;
    return account;
}

// A roster over its own accounts, with a factory that makes scripted engines and keeps every one made.
struct Roster {
    QList<Account> accounts;
    QList<std::shared_ptr<ScriptedEngine>> made;
    QStringList asked;
    bool factory = true;
    bool refuse = false;
    int changes = 0;
    EngineRoster roster{{accounts}, {[this] { ++changes; }}};

    explicit Roster(QList<Account> list)
        : accounts(std::move(list))
    {
        roster.setFactory([this](const QString &accountID) -> std::shared_ptr<AccountEngine> {
            asked.append(accountID);
            if (refuse)
                return nullptr;
            made.append(std::make_shared<ScriptedEngine>());
            return made.last();
        });
    }
};

} // namespace

void tst_EngineRoster::whichAccountsGetAnEngine_data()
{
    QTest::addColumn<QString>("accountID");
    QTest::addColumn<bool>("factory");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("gets");
    QTest::addColumn<bool>("asked");
    QTest::newRow("real account") << u"real"_qs << true << false << true << true;
    QTest::newRow("sample account") << u"sample"_qs << true << false << false << false;
    QTest::newRow("unknown account") << u"gone"_qs << true << false << false << false;
    QTest::newRow("no factory") << u"real"_qs << false << false << false << false;
    QTest::newRow("factory makes none") << u"real"_qs << true << true << false << true;
}

void tst_EngineRoster::whichAccountsGetAnEngine()
{
    QFETCH(QString, accountID);
    QFETCH(bool, factory);
    QFETCH(bool, refuse);
    QFETCH(bool, gets);
    QFETCH(bool, asked);
    Roster r({StoreFixtures::account(u"real"_qs), sample(u"sample"_qs)});
    if (!factory)
        r.roster.setFactory({});
    r.refuse = refuse;

    const std::shared_ptr<AccountEngine> first = r.roster.engine(accountID);
    const std::shared_ptr<AccountEngine> second = r.roster.engine(accountID);
    QCOMPARE(bool(first), gets);
    // Kept once made; a refusal is asked again, since the next try may succeed.
    QCOMPARE(second, first);
    QCOMPARE(r.asked.size(), !asked ? 0 : gets ? 1 : 2);
    QCOMPARE(r.roster.engines().contains(accountID), gets);
    QCOMPARE(r.changes, gets ? 1 : 0);
    // Made, never started.
    for (const std::shared_ptr<ScriptedEngine> &engine : std::as_const(r.made))
        QCOMPARE(engine->starts, 0);
}

void tst_EngineRoster::droppingStopsTheEngineAndKeepsTheQueue()
{
    Roster r({StoreFixtures::account(u"a"_qs), StoreFixtures::account(u"b"_qs)});
    const std::shared_ptr<AsyncLock> queue = r.roster.actionQueue(u"a"_qs);
    QVERIFY(queue);
    QCOMPARE(r.roster.actionQueue(u"a"_qs), queue);
    QVERIFY(r.roster.actionQueue(u"b"_qs) != queue);

    const std::shared_ptr<AccountEngine> old = r.roster.engine(u"a"_qs);
    r.roster.engine(u"b"_qs);
    QCOMPARE(r.changes, 2);

    r.roster.drop(u"a"_qs);
    QCOMPARE(r.made[0]->stops, 1);
    QCOMPARE(r.made[1]->stops, 0);
    QVERIFY(!r.roster.engines().contains(u"a"_qs));
    QCOMPARE(r.changes, 3);

    // Nothing to drop: nothing stops and nothing is told.
    r.roster.drop(u"a"_qs);
    r.roster.drop(u"unknown"_qs);
    QCOMPARE(r.made[0]->stops, 1);
    QCOMPARE(r.changes, 3);

    // The successor is new and takes its turns on the same queue as the engine it replaces.
    const std::shared_ptr<AccountEngine> successor = r.roster.engine(u"a"_qs);
    QVERIFY(successor && successor != old);
    QCOMPARE(r.roster.actionQueue(u"a"_qs), queue);
}

void tst_EngineRoster::startAndPassReachRealAccountsOnly_data()
{
    QTest::addColumn<QList<Account>>("accounts");
    QTest::addColumn<bool>("anyReal");
    QTest::newRow("real and sample")
        << QList<Account>{sample(u"s1"_qs), StoreFixtures::account(u"r1"_qs), StoreFixtures::account(u"r2"_qs)}
        << true;
    QTest::newRow("sample only") << QList<Account>{sample(u"s1"_qs), sample(u"s2"_qs)} << false;
    QTest::newRow("none") << QList<Account>{} << false;
}

void tst_EngineRoster::startAndPassReachRealAccountsOnly()
{
    QFETCH(QList<Account>, accounts);
    QFETCH(bool, anyReal);
    Roster r(accounts);
    r.roster.startAll();
    r.roster.startAll();
    QCOMPARE(r.made.size(), anyReal ? 2 : 0);
    // A second start reaches the same engines.
    for (const std::shared_ptr<ScriptedEngine> &engine : std::as_const(r.made))
        QCOMPARE(engine->starts, 2);

    QCOMPARE(r.roster.syncAll(), anyReal);
    QCOMPARE(r.made.size(), anyReal ? 2 : 0);
    for (const std::shared_ptr<ScriptedEngine> &engine : std::as_const(r.made))
        QCOMPARE(engine->passes, 1);

    // A real account without an engine to pass is still a real account.
    Roster unmade(accounts);
    unmade.refuse = true;
    QCOMPARE(unmade.roster.syncAll(), anyReal);
}

QTEST_GUILESS_MAIN(tst_EngineRoster)

#include "tst_EngineRoster.moc"
