#include "EnumCases.h"
#include "GmailCategories.h"
#include "MailConnection.h"
#include "MailStore.h"
#include "RunTask.h"
#include "ScriptedAccount.h"
#include "ScriptedPeer.h"
#include "SessionScript.h"
#include "SyncEngine.h"
#include "SyncStatus.h"
#include "TestSupport.h"

#include <QTest>

#include <algorithm>

namespace {

const QStringList searchLines{
    u"C: P0001 UID SEARCH UID 1:* X-GM-RAW \"category:promotions\""_qs,
    u"C: P0002 UID SEARCH UID 1:* X-GM-RAW \"category:social\""_qs,
    u"C: P0003 UID SEARCH UID 1:* X-GM-RAW \"category:updates\""_qs,
    u"C: P0004 UID SEARCH UID 1:* X-GM-RAW \"category:forums\""_qs,
};

QString shown(const std::optional<QHash<quint32, InboxCategory>> &table)
{
    if (!table)
        return u"no answer"_qs;
    QList<quint32> uids = table->keys();
    std::sort(uids.begin(), uids.end());
    QStringList parts;
    for (quint32 uid : uids)
        parts.append(QString::number(uid) + u'=' + rawValue(table->value(uid)));
    return parts.join(u' ');
}

// The rows of one Gmail session, tags counted as the client numbers its commands.
struct GmailScript : SessionScript {
    GmailScript() : SessionScript(u"* PREAUTH [CAPABILITY IMAP4rev1 X-GM-EXT-1] hi"_qs) {}
    // A pass over the inbox holding UIDs 1 to 3 (none new): status, select, and a first fetch or
    // a full flag fetch (no CONDSTORE).
    void pass(bool first)
    {
        exchange(u"STATUS \"INBOX\" (MESSAGES UIDNEXT UIDVALIDITY)"_qs,
                 {u"* STATUS INBOX (MESSAGES 3 UIDNEXT 4 UIDVALIDITY 7)"_qs});
        exchange(u"SELECT \"INBOX\""_qs, {u"* 3 EXISTS"_qs, u"* OK [UIDVALIDITY 7] v"_qs, u"* OK [UIDNEXT 4] n"_qs});
        if (first)
            // Dated long ago, so no body is fetched ahead on another connection.
            exchange(u"FETCH 1:* (UID FLAGS"_qs,
                     {u"* 1 FETCH (UID 1 FLAGS () INTERNALDATE \"05-Mar-2024 09:15:00 +0100\")"_qs,
                      u"* 2 FETCH (UID 2 FLAGS () INTERNALDATE \"05-Mar-2024 09:15:00 +0100\")"_qs,
                      u"* 3 FETCH (UID 3 FLAGS () INTERNALDATE \"05-Mar-2024 09:15:00 +0100\")"_qs},
                     true);
        else
            exchange(u"UID FETCH 1:* (UID FLAGS X-GM-LABELS)"_qs,
                     {u"* 1 FETCH (UID 1 FLAGS ())"_qs, u"* 2 FETCH (UID 2 FLAGS ())"_qs, u"* 3 FETCH (UID 3 FLAGS ())"_qs});
    }
    // The four tab searches over the whole inbox, each answered with its line (a NO when it
    // starts with "NO").
    void searches(const QStringList &answers)
    {
        const QStringList terms{u"promotions"_qs, u"social"_qs, u"updates"_qs, u"forums"_qs};
        QStringList tags;
        for (const QString &term : terms) {
            tags.append(next());
            rows.append(u"C: "_qs + tags.last() + u" UID SEARCH UID 1:* X-GM-RAW \"category:"_qs + term + u'"');
        }
        for (qsizetype i = 0; i < answers.size(); ++i) {
            if (answers[i].startsWith(u"NO"_qs)) {
                rows.append(u"S: "_qs + tags[i] + u' ' + answers[i]);
                continue;
            }
            rows.append(u"S: * SEARCH"_qs + answers[i]);
            rows.append(u"S: "_qs + tags[i] + u" OK"_qs);
        }
    }
};

} // namespace

// Gmail's tab searches against a scripted Gmail: the four searches leave together, a later tab wins
// a UID found twice, and any failure is no answer rather than "everything Primary".
class tst_GmailCategories : public QObject {
    Q_OBJECT
private slots:
    void searches_data();
    void searches();
    void inboxRefreshEvery900Seconds();
};

void tst_GmailCategories::searches_data()
{
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("expected");

    QTest::newRow("forums count as updates")
        << QStringList{u"S: P0001 OK"_qs, u"S: P0002 OK"_qs, u"S: * SEARCH 9"_qs, u"S: P0003 OK"_qs,
                       u"S: * SEARCH 7"_qs, u"S: P0004 OK"_qs}
        << u"7=updates 9=updates"_qs;
    QTest::newRow("a later tab wins a UID found twice")
        << QStringList{u"S: * SEARCH 3 4 5"_qs, u"S: P0001 OK"_qs, u"S: * SEARCH 3"_qs, u"S: P0002 OK"_qs,
                       u"S: * SEARCH 4"_qs, u"S: P0003 OK"_qs, u"S: P0004 OK"_qs}
        << u"3=social 4=updates 5=promotions"_qs;
    QTest::newRow("empty answers: a table with nothing in it")
        << QStringList{u"S: * SEARCH"_qs, u"S: P0001 OK"_qs, u"S: * SEARCH"_qs, u"S: P0002 OK"_qs,
                       u"S: P0003 OK"_qs, u"S: P0004 OK"_qs}
        << u""_qs;
    QTest::newRow("values that are no UIDs are skipped")
        << QStringList{u"S: * SEARCH 5 abc -2 4294967296 NIL (1) \"6\""_qs, u"S: * 12 EXISTS"_qs,
                       u"S: P0001 OK"_qs, u"S: P0002 OK"_qs, u"S: P0003 OK"_qs, u"S: P0004 OK"_qs}
        << u"5=promotions 6=promotions"_qs;
    QTest::newRow("must be no answer: one search refused")
        << QStringList{u"S: * SEARCH 1"_qs, u"S: P0001 OK"_qs, u"S: P0002 BAD unknown search key X-GM-RAW"_qs,
                       u"S: * SEARCH 2"_qs, u"S: P0003 OK"_qs, u"S: P0004 OK"_qs}
        << u"no answer"_qs;
    QTest::newRow("must be no answer: connection dropped during the searches")
        << QStringList{u"S: * SEARCH 1"_qs, u"S: P0001 OK"_qs, u"X"_qs} << u"no answer"_qs;
    QTest::newRow("must be no answer: BYE") << QStringList{u"S: * BYE going away"_qs, u"X"_qs} << u"no answer"_qs;
}

void tst_GmailCategories::searches()
{
    QFETCH(QStringList, replies);
    QFETCH(QString, expected);

    ScriptedPeer peer(searchLines + replies);
    auto connection = MailConnection::open(u"127.0.0.1"_qs, peer.port());
    connection->timeout = 3;
    auto client = std::make_shared<IMAPClient>(ServerConfig{u"127.0.0.1"_qs, peer.port(), Security::none},
                                               u"user"_qs, u"pw"_qs, std::nullopt,
                                               IMAPClient::Session{connection, {u"IMAP4rev1"_qs, u"X-GM-EXT-1"_qs}});

    const auto table = TestSupport::run(GmailCategories::of(client, u"1:*"_qs));
    spinUntil([&] { return peer.done(); });
    QCOMPARE(peer.failures.join(u'\n'), QString());
    QVERIFY2(peer.done(), "the searches did not all go out");
    QCOMPARE(shown(table), expected);
}

// The tabs of mail already held are asked again once more than 900 s passed since the last
// refresh (the engine's clock is the test's); the user's own tab stays, a failed search changes
// nothing and is asked again at the next pass.
void tst_GmailCategories::inboxRefreshEvery900Seconds()
{
    GmailScript script;
    script.exchange(u"CAPABILITY"_qs, {u"* CAPABILITY IMAP4rev1 X-GM-EXT-1"_qs});
    // t = 0: first fetch, then the first refresh.
    script.pass(true);
    script.searches({u" 2 3"_qs, u""_qs, u""_qs, u""_qs});
    // t = 600: no refresh.
    script.pass(false);
    // t = 901: refresh.
    script.pass(false);
    script.searches({u""_qs, u" 1"_qs, u""_qs, u" 3"_qs});
    // t = 1802: refresh refused: nothing changes, nothing is stamped.
    script.pass(false);
    script.searches({u" 1"_qs, u"NO [UNAVAILABLE] try later"_qs, u""_qs, u""_qs});
    // t = 1810: asked again.
    script.pass(false);
    script.searches({u" 1"_qs, u""_qs, u""_qs, u""_qs});
    script.exchange(u"LOGOUT"_qs, {u"* BYE"_qs});
    ScriptedPeer peer(script.rows);

    ScriptedAccount fixture(peer.port());
    MailStore &store = fixture.store;
    auto id = [](quint32 uid) { return u"acc\u0001INBOX\u0001"_qs + QString::number(uid); };
    MessageSummary third;
    third.accountID = u"acc"_qs;
    third.id = id(3);
    LocalMeta chosen;
    chosen.category = InboxCategory::social;
    store.localState().setEntries({{LocalState::key(third), chosen}});
    store.setEngineFactory([](const QString &accountID, MailStore &s) -> std::shared_ptr<AccountEngine> {
        return std::make_shared<SyncEngine>(accountID, s, [](Account, bool) -> QCoro::Task<QString> { co_return u"pw"_qs; });
    });
    auto engine = std::static_pointer_cast<SyncEngine>(store.engineRoster().engine(u"acc"_qs));
    double clock = 0;
    engine->clock = [&clock] { return clock; };

    auto tabs = [&] {
        QStringList out;
        for (quint32 uid : {1u, 2u, 3u})
            out.append(rawValue(store.messages().value(id(uid)).category));
        return out.join(u' ');
    };
    struct Step {
        double at;
        QString tabs;
    };
    const QList<Step> steps{{0, u"primary promotions social"_qs},
                            {600, u"primary promotions social"_qs},
                            {901, u"social primary social"_qs},
                            {1802, u"social primary social"_qs},
                            {1810, u"promotions primary social"_qs}};
    for (const Step &step : steps) {
        clock = step.at;
        TestSupport::run(engine->syncOnce({}, true));
        QVERIFY2(peer.failures.isEmpty(), qPrintable(peer.failures.join(u'\n')));
        QCOMPARE(store.syncState().value(u"acc"_qs).phase, SyncStatus::Phase::idle);
        QCOMPARE(tabs(), step.tabs);
    }
    // The engine's stop closes the connection with LOGOUT, the last row.
    engine->stop();
    QTRY_VERIFY2(peer.done(), "a refresh was not asked for");
    QVERIFY2(peer.failures.isEmpty(), qPrintable(peer.failures.join(u'\n')));
    // The answer to LOGOUT still has to reach the client: its close would outlive the test.
    QTRY_VERIFY(!engine->closing());
}

QTEST_GUILESS_MAIN(tst_GmailCategories)
#include "tst_GmailCategories.moc"
