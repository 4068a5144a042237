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

// The UIDs a client's "UID FETCH <set> ..." line asks for.
QSet<quint32> fetchedUIDs(const QByteArray &line)
{
    const QByteArray set = line.mid(line.indexOf(" UID FETCH ") + 11).split(' ').value(0);
    QSet<quint32> uids;
    for (const QByteArray &run : set.split(',')) {
        const QList<QByteArray> ends = run.split(':');
        const quint32 first = ends.value(0).toUInt();
        const quint32 last = ends.value(ends.size() - 1).toUInt();
        uids.unite(uidRange(std::min(first, last), std::max(first, last)));
    }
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
// after the next pass brings the rest, each message once. The second FETCH goes out before the
// first batch is taken in, which may end before or after the cut: what stays is compared with
// what the pass and the first batch hold, never with a moment of that race.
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
    // What the pass left, seen when the backfill's first FETCH goes out, and the UIDs that FETCH asks for.
    std::optional<Held> beforeBackfill;
    QSet<quint32> firstBatch;
    relay.cutDuringAnswer = [&](const QByteArray &line) {
        // Only the backfill asks for the one-kilobyte preview.
        if (!line.contains(" UID FETCH ") || !line.contains("BODY.PEEK[TEXT]<0.1024>"))
            return false;
        if (++backfillFetches == 1) {
            beforeBackfill = held(f, u"Archive"_qs);
            firstBatch = fetchedUIDs(line);
        }
        return backfillFetches == 2;
    };

    TestSupport::run(f.engine->syncOnce({}, false));
    QVERIFY(QTest::qWaitFor([&] { return !f.engine->backfilling(); }, 5 * 60 * 1000));
    QCOMPARE(backfillFetches, 2);
    QVERIFY(!f.engine->backfilled().contains(u"Archive"_qs));
    QVERIFY(!beforeBackfill->uids.isEmpty() && !firstBatch.isEmpty());
    QVERIFY(!beforeBackfill->uids.intersects(firstBatch));
    const Held cut = held(f, u"Archive"_qs);
    QCOMPARE(cut.uids, beforeBackfill->uids + firstBatch);
    QCOMPARE(cut.count, cut.uids.size());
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
