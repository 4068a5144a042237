#include "MailStore.h"
#include "RunTask.h"
#include "ScriptedAccount.h"
#include "ScriptedPeer.h"
#include "SessionScript.h"
#include "SyncEngine.h"
#include "SyncStatus.h"

#include <QTest>

namespace {

// Dated long ago, so no body is fetched ahead on another connection.
QString summaryLine(int uid, const QString &flags)
{
    return u"* %1 FETCH (UID %1 FLAGS (%2) INTERNALDATE \"05-Mar-2024 09:15:00 +0100\")"_qs.arg(uid).arg(flags);
}

// A pass over the inbox of a server without CONDSTORE: STATUS, then SELECT of three messages.
void statusAndSelect(SessionScript &script)
{
    script.exchange(u"STATUS \"INBOX\" (MESSAGES UIDNEXT UIDVALIDITY)"_qs,
                    {u"* STATUS INBOX (MESSAGES 3 UIDNEXT 4 UIDVALIDITY 7)"_qs});
    script.exchange(u"SELECT \"INBOX\""_qs, {u"* 3 EXISTS"_qs, u"* OK [UIDVALIDITY 7] v"_qs, u"* OK [UIDNEXT 4] n"_qs});
}

// A scripted server, the account on it and the account's engine.
struct ScriptedSync {
    explicit ScriptedSync(const QStringList &rows) : peer(rows), fixture(peer.port())
    {
        fixture.store.setEngineFactory([](const QString &accountID, MailStore &s) -> std::shared_ptr<AccountEngine> {
            return std::make_shared<SyncEngine>(accountID, s,
                                                [](Account, bool) -> QCoro::Task<QString> { co_return u"pw"_qs; });
        });
        engine = std::static_pointer_cast<SyncEngine>(fixture.store.engineRoster().engine(u"acc"_qs));
    }
    // The engine's stop ends the script with its LOGOUT; every row must have run.
    void finish()
    {
        engine->stop();
        QTRY_VERIFY2(peer.done(), qPrintable(peer.failures.join(u'\n')));
        QVERIFY2(peer.failures.isEmpty(), qPrintable(peer.failures.join(u'\n')));
        QTRY_VERIFY(!engine->closing());
    }

    ScriptedPeer peer;
    ScriptedAccount fixture;
    std::shared_ptr<SyncEngine> engine;
};

} // namespace

// The second pass's whole flag fetch against a scripted server: an answer read past a fault or cut
// short is never taken as the whole truth about which messages are gone or what their flags are.
class tst_SyncFlagAnswers : public QObject {
    Q_OBJECT
private slots:
    void flagAnswer_data();
    void flagAnswer();
    void arrivalAfterSelect();
};

void tst_SyncFlagAnswers::flagAnswer_data()
{
    QTest::addColumn<QStringList>("answer");
    // The UID SEARCH answer the engine must ask for; none when it must not search.
    QTest::addColumn<QString>("search");
    // What the store holds after the pass: UID, then S for seen, F for flagged.
    QTest::addColumn<QString>("held");

    QTest::newRow("whole answer: flags taken, nothing searched")
        << QStringList{u"* 1 FETCH (UID 1 FLAGS ())"_qs, u"* 2 FETCH (UID 2 FLAGS (\\Flagged))"_qs,
                       u"* 3 FETCH (UID 3 FLAGS (\\Seen))"_qs}
        << QString() << u"1 2F 3S"_qs;
    QTest::newRow("a response left open, one missing: searched, nothing dropped")
        << QStringList{u"* 1 FETCH (UID 1 FLAGS ()"_qs, u"* 2 FETCH (UID 2 FLAGS (\\Flagged))"_qs}
        << u" 1 2 3"_qs << u"1S 2F 3"_qs;
    QTest::newRow("a response without FLAGS keeps the flags held")
        << QStringList{u"* 1 FETCH (UID 1)"_qs, u"* 2 FETCH (UID 2 FLAGS ())"_qs, u"* 3 FETCH (UID 3 FLAGS ())"_qs}
        << QString() << u"1S 2 3"_qs;
    QTest::newRow("a short answer the search contradicts")
        << QStringList{u"* 1 FETCH (UID 1 FLAGS (\\Seen))"_qs} << u" 1 2 3"_qs << u"1S 2 3"_qs;
    QTest::newRow("a short answer and a damaged search: nothing dropped")
        << QStringList{u"* 1 FETCH (UID 1 FLAGS (\\Seen))"_qs} << u" 1 (3"_qs << u"1S 2 3"_qs;
    QTest::newRow("must drop: a short answer the search confirms")
        << QStringList{u"* 1 FETCH (UID 1 FLAGS (\\Seen))"_qs, u"* 3 FETCH (UID 3 FLAGS ())"_qs} << u" 1 3"_qs
        << u"1S 3"_qs;
    QTest::newRow("must drop: marked deleted by another client")
        << QStringList{u"* 1 FETCH (UID 1 FLAGS (\\Seen))"_qs, u"* 2 FETCH (UID 2 FLAGS (\\Deleted))"_qs,
                       u"* 3 FETCH (UID 3 FLAGS ())"_qs}
        << QString() << u"1S 3"_qs;
}

void tst_SyncFlagAnswers::flagAnswer()
{
    QFETCH(QStringList, answer);
    QFETCH(QString, search);
    QFETCH(QString, held);

    SessionScript script(u"* PREAUTH [CAPABILITY IMAP4rev1] hi"_qs);
    script.exchange(u"CAPABILITY"_qs, {u"* CAPABILITY IMAP4rev1"_qs});
    statusAndSelect(script);
    script.exchange(u"FETCH 1:* (UID FLAGS"_qs, {summaryLine(1, u"\\Seen"_qs), summaryLine(2, {}), summaryLine(3, {})},
                    true);
    statusAndSelect(script);
    script.exchange(u"UID FETCH 1:* (UID FLAGS)"_qs, answer);
    if (!search.isNull())
        script.exchange(u"UID SEARCH UID 1:*"_qs, {u"* SEARCH"_qs + search});
    script.exchange(u"LOGOUT"_qs, {u"* BYE"_qs});
    ScriptedSync sync(script.rows);
    const MailStore &store = sync.fixture.store;
    const auto holding = [&] {
        QMap<quint32, QString> shown;
        for (const MessageSummary &m : store.messages())
            if (m.accountID == u"acc")
                shown.insert(m.uid, QString::number(m.uid) + (m.seen ? u"S"_qs : QString()) + (m.flagged ? u"F"_qs : QString()));
        return QStringList(shown.values()).join(u' ');
    };
    TestSupport::run(sync.engine->syncOnce({}, true));
    QCOMPARE(holding(), u"1S 2 3"_qs);
    TestSupport::run(sync.engine->syncOnce({}, true));
    QCOMPARE(store.syncState().value(u"acc"_qs).phase, SyncStatus::Phase::idle);
    QCOMPARE(holding(), held);
    sync.finish();
}

// A server may bring mail that arrived after SELECT into the same pass's fetch (RFC 3501 lets it send
// EXISTS at any time). The count the next pass compares with must include it: counted at SELECT
// alone, an expunge before that pass balances it, and CHANGEDSINCE reports no expunges.
void tst_SyncFlagAnswers::arrivalAfterSelect()
{
    SessionScript script(u"* PREAUTH [CAPABILITY IMAP4rev1 CONDSTORE] hi"_qs);
    script.exchange(u"CAPABILITY"_qs, {u"* CAPABILITY IMAP4rev1 CONDSTORE"_qs});
    const auto statusAndSelect = [&script](int exists, int uidNext, int modSeq) {
        script.exchange(u"STATUS \"INBOX\" (MESSAGES UIDNEXT UIDVALIDITY HIGHESTMODSEQ)"_qs,
                        {u"* STATUS INBOX (MESSAGES %1 UIDNEXT %2 UIDVALIDITY 7 HIGHESTMODSEQ %3)"_qs.arg(exists).arg(
                            uidNext).arg(modSeq)});
        script.exchange(u"SELECT \"INBOX\" (CONDSTORE)"_qs,
                        {u"* %1 EXISTS"_qs.arg(exists), u"* OK [UIDVALIDITY 7] v"_qs, u"* OK [UIDNEXT %1] n"_qs.arg(uidNext),
                         u"* OK [HIGHESTMODSEQ %1] m"_qs.arg(modSeq)});
    };
    statusAndSelect(3, 4, 10);
    script.exchange(u"FETCH 1:* (UID FLAGS"_qs, {summaryLine(1, {}), summaryLine(2, {}), summaryLine(3, {})}, true);
    // UID 4 came before SELECT, UID 5 after it and with the fetch.
    statusAndSelect(4, 5, 11);
    script.exchange(u"UID FETCH 4:* (UID FLAGS"_qs, {u"* 5 EXISTS"_qs, summaryLine(4, {}), summaryLine(5, {})}, true);
    script.exchange(u"UID FETCH 1:* (UID FLAGS)"_qs,
                    {u"* 1 FETCH (UID 1 FLAGS ())"_qs, u"* 2 FETCH (UID 2 FLAGS ())"_qs, u"* 3 FETCH (UID 3 FLAGS ())"_qs,
                     u"* 4 FETCH (UID 4 FLAGS ())"_qs, u"* 5 FETCH (UID 5 FLAGS ())"_qs});
    // UID 2 expunged since.
    statusAndSelect(4, 6, 13);
    script.exchange(u"UID FETCH 1:* (UID FLAGS) (CHANGEDSINCE 11)"_qs, {});
    script.exchange(u"UID SEARCH UID 1:*"_qs, {u"* SEARCH 1 3 4 5"_qs});
    script.exchange(u"LOGOUT"_qs, {u"* BYE"_qs});
    ScriptedSync sync(script.rows);
    const MailStore &store = sync.fixture.store;
    for (int pass = 0; pass < 3; ++pass)
        TestSupport::run(sync.engine->syncOnce({}, true));
    QList<quint32> held;
    for (const MessageSummary &m : store.messages())
        if (m.accountID == u"acc")
            held.append(m.uid);
    std::sort(held.begin(), held.end());
    QCOMPARE(held, (QList<quint32>{1, 3, 4, 5}));
    sync.finish();
}

QTEST_GUILESS_MAIN(tst_SyncFlagAnswers)
#include "tst_SyncFlagAnswers.moc"
