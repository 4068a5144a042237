#include "MailError.h"
#include "MailStore.h"
#include "ScriptedAccount.h"
#include "ScriptedPeer.h"
#include "SyncEngine.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// The first secret (the poll loop's pass) is refused, so the scripted peer serves the IDLE
// connection alone; the poll loop then waits its 30 s.
QCoro::Task<QString> secretAfterFirst(std::shared_ptr<int> calls)
{
    if ((*calls)++ == 0)
        throw MailError::auth(u"refused for the test"_qs);
    co_return u"secret"_qs;
}

} // namespace

// The IDLE watch against a scripted server: a server that ends every IDLE at once is not hammered.
class tst_SyncIdle : public QObject {
    Q_OBJECT
private slots:
    void idleEndedAtOnceBacksOff()
    {
        ScriptedPeer peer({u"S: * PREAUTH [CAPABILITY IMAP4rev1 IDLE] hi"_qs, u"C: P0001 CAPABILITY"_qs,
                           u"S: * CAPABILITY IMAP4rev1 IDLE"_qs, u"S: P0001 OK"_qs,
                           u"C: P0002 EXAMINE \"INBOX\""_qs, u"S: P0002 OK [READ-ONLY] done"_qs,
                           u"C: P0003 IDLE"_qs, u"S: + idling"_qs, u"H"_qs, u"S: P0003 OK ended at once"_qs,
                           u"C: P0004 EXAMINE \"INBOX\""_qs, u"S: P0004 OK [READ-ONLY] done"_qs,
                           u"C: P0005 IDLE"_qs, u"S: + idling"_qs, u"S: P0005 OK ended at once"_qs});
        ScriptedAccount fixture(peer.port());
        MailStore &store = fixture.store;
        auto calls = std::make_shared<int>(0);
        store.setEngineFactory([calls](const QString &id, MailStore &s) -> std::shared_ptr<AccountEngine> {
            return std::make_shared<SyncEngine>(id, s, [calls](Account, bool) { return secretAfterFirst(calls); });
        });
        auto engine = std::static_pointer_cast<SyncEngine>(store.engine(u"acc"_qs));
        engine->timing.firstPause = 1.0;
        engine->start();

        auto sent = [&](const QString &line) { return peer.received.contains(line); };
        QVERIFY(QTest::qWaitFor([&] { return sent(u"P0003 IDLE"_qs); }, 10000));
        // The clock starts before the IDLE ends, so a slow machine can only lengthen what it measures:
        // the engine's own pause is a lower bound of it.
        QElapsedTimer between;
        between.start();
        peer.release();
        QVERIFY(QTest::qWaitFor([&] { return sent(u"P0005 IDLE"_qs); }, 10000));
        QVERIFY2(between.elapsed() >= 900, qPrintable(QString::number(between.elapsed())));
        engine->stop();
        QVERIFY2(peer.failures.isEmpty(), qPrintable(peer.failures.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(tst_SyncIdle)
#include "tst_SyncIdle.moc"
