#include "DovecotAccount.h"
#include "LineProxy.h"
#include "LoopbackPeers.h"
#include "MaildirFill.h"
#include "MailStore.h"
#include "RunTask.h"
#include "SyncEngine.h"
#include "Timestamp.h"

#include <QSet>
#include <QTest>

#include <optional>

// A folder far past the backfill's cap against a real Dovecot.
class tst_SyncLargeFolder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { WRENFIELD_REQUIRE_PEER(dovecot.start(false)); }
    void cleanupTestCase() { dovecot.stop(); }
    void backfillStopsAtTheCap();
    void backfillSurvivesACutMidBatch();

private:
    DovecotPeer dovecot;
};

namespace {

struct Held {
    int count = 0;
    QSet<quint32> uids;
    QSet<QString> messageIDs;
};

Held held(const DovecotAccount &f, const QString &folder)
{
    Held h;
    for (const MessageSummary &m : f.store.messages()) {
        if (m.accountID != f.accountID || m.folderRawPath != folder)
            continue;
        ++h.count;
        h.uids.insert(m.uid);
        h.messageIDs.insert(m.messageID);
    }
    return h;
}

QSet<quint32> uidRange(quint32 first, quint32 last)
{
    QSet<quint32> uids;
    for (quint32 uid = first; uid <= last; ++uid)
        uids.insert(uid);
    return uids;
}

} // namespace

// 30,000 messages in the archive: the first pass takes the newest, the backfill the next newest
// until the store holds 25,000 of the folder, each once; a later pass adds nothing older.
void tst_SyncLargeFolder::backfillStopsAtTheCap()
{
    constexpr int onServer = 30'000;
    constexpr int cap = 25'000;
    const QString error = MaildirFill::fill(dovecot, u"alice"_qs, u"Archive"_qs, onServer, u"archive"_qs,
                                            Timestamp::now() - 86400);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QByteArray status;
    dovecot.doveadm({u"-f"_qs, u"tab"_qs, u"mailbox"_qs, u"status"_qs, u"-u"_qs, u"alice"_qs, u"messages"_qs,
                     u"Archive"_qs},
                    {}, &status);
    QCOMPARE(status.split('\n').value(1).split('\t').last(), QByteArray::number(onServer));

    DovecotAccount f(dovecot, u"alice"_qs);
    TestSupport::run(f.engine->syncOnce({}, false));
    // Minutes under the sanitizers; the run ends by itself.
    QVERIFY(QTest::qWaitFor([&] { return !f.engine->backfilling(); }, 15 * 60 * 1000));
    QVERIFY(f.engine->backfilled().contains(u"Archive"_qs));

    const Held first = held(f, u"Archive"_qs);
    QCOMPARE(first.count, cap);
    QCOMPARE(first.messageIDs.size(), cap);
    QCOMPARE(first.uids, uidRange(onServer - cap + 1, onServer));
    // Dovecot numbered the files in name order: UID n holds message n.
    QCOMPARE(f.store.messages().value(f.id(u"Archive"_qs, onServer - cap + 1)).messageID,
             u"%1.archive@fill.example.test"_qs.arg(onServer - cap + 1));

    TestSupport::run(f.engine->syncOnce({}, false));
    f.settle();
    QCOMPARE(held(f, u"Archive"_qs).count, cap);
}

// The connection breaks in the middle of the answer to the backfill's second batch, while the
// first batch is taken in: that batch stays, nothing of the cut one is stored, and the backfill
// after the next pass brings the rest, each message once.
void tst_SyncLargeFolder::backfillSurvivesACutMidBatch()
{
    constexpr int onServer = 2'600;
    const QString error = MaildirFill::fill(dovecot, u"bob"_qs, u"Archive"_qs, onServer, u"cut"_qs,
                                            Timestamp::now() - 86400);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    LineProxy relay(dovecot.imapPort);
    DovecotAccount f(dovecot, u"bob"_qs);
    f.connectTo(relay.port());
    int backfillFetches = 0;
    std::optional<Held> atCut;
    relay.cutDuringAnswer = [&](const QByteArray &line) {
        // Only the backfill asks for the one-kilobyte preview.
        if (!line.contains(" UID FETCH ") || !line.contains("BODY.PEEK[TEXT]<0.1024>") || ++backfillFetches != 2)
            return false;
        atCut = held(f, u"Archive"_qs);
        return true;
    };

    TestSupport::run(f.engine->syncOnce({}, false));
    QVERIFY(QTest::qWaitFor([&] { return !f.engine->backfilling(); }, 5 * 60 * 1000));
    QVERIFY(atCut);
    QVERIFY(!f.engine->backfilled().contains(u"Archive"_qs));
    const Held cut = held(f, u"Archive"_qs);
    QCOMPARE(cut.count, atCut->count);
    QVERIFY(cut.count > 1000 && cut.count < onServer);
    QCOMPARE(cut.uids, uidRange(onServer - cut.count + 1, onServer));

    relay.cutDuringAnswer = {};
    TestSupport::run(f.engine->syncOnce({}, false));
    QVERIFY(QTest::qWaitFor([&] { return !f.engine->backfilling(); }, 5 * 60 * 1000));
    QVERIFY(f.engine->backfilled().contains(u"Archive"_qs));
    const Held whole = held(f, u"Archive"_qs);
    QCOMPARE(whole.count, onServer);
    QCOMPARE(whole.messageIDs.size(), onServer);
    QCOMPARE(whole.uids, uidRange(1, onServer));
    f.settle();
}

QTEST_GUILESS_MAIN(tst_SyncLargeFolder)
#include "tst_SyncLargeFolder.moc"
