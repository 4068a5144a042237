#include "MailError.h"
#include "MailStore.h"
#include "ScriptedAccount.h"
#include "ScriptedPeer.h"
#include "SyncEngine.h"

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

// A wait the engine asked for, with the last line the server had from it then.
struct Wait {
    double seconds;
    QString after;
    bool operator==(const Wait &) const = default;
};

// Notes each wait, then waits as asked; the engine's stop ends it.
QCoro::Task<void> notedSleep(std::shared_ptr<QList<Wait>> waits, QString after, std::shared_ptr<StopToken> stop,
                             double seconds)
{
    waits->append({seconds, std::move(after)});
    co_await StopToken::sleep(std::move(stop), seconds);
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
                           u"C: P0005 IDLE"_qs, u"S: + idling"_qs, u"S: P0005 OK ended at once"_qs,
                           u"C: P0006 LOGOUT"_qs, u"S: * BYE bye"_qs, u"S: P0006 OK"_qs});
        ScriptedAccount fixture(peer.port());
        MailStore &store = fixture.store;
        auto calls = std::make_shared<int>(0);
        store.setEngineFactory([calls](const QString &id, MailStore &s) -> std::shared_ptr<AccountEngine> {
            return std::make_shared<SyncEngine>(id, s, [calls](Account, bool) { return secretAfterFirst(calls); });
        });
        auto engine = std::static_pointer_cast<SyncEngine>(store.engineRoster().engine(u"acc"_qs));
        engine->timing.firstPause = 1.0;
        // However slowly the machine runs, the scripted IDLEs count as ended at once.
        engine->timing.quickIdleEnd = 3600;
        auto waits = std::make_shared<QList<Wait>>();
        engine->timing.sleep = [&peer, waits](std::shared_ptr<StopToken> stop, double seconds) {
            return notedSleep(waits, peer.received.value(peer.received.size() - 1), std::move(stop), seconds);
        };
        engine->start();

        QVERIFY(QTest::qWaitFor([&] { return peer.received.contains(u"P0003 IDLE"_qs); }, 10000));
        peer.release();
        // Each IDLE that ends at once is followed by a pause before the inbox is looked at again, twice
        // as long as the one before. The poll loop waits too (after its refused sign-in), a quick poll long.
        const auto backOffs = [&] {
            QList<Wait> found;
            for (const Wait &wait : std::as_const(*waits)) {
                if (wait.seconds != engine->timing.quickPoll)
                    found.append(wait);
            }
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(backOffs().size(), 2, 10000);
        QCOMPARE(backOffs(), (QList<Wait>{{1.0, u"P0003 IDLE"_qs}, {2.0, u"P0005 IDLE"_qs}}));
        engine->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!engine->closing(), 10000);
        QVERIFY2(peer.failures.isEmpty(), qPrintable(peer.failures.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(tst_SyncIdle)
#include "tst_SyncIdle.moc"
