#include "DovecotAccount.h"
#include "LoopbackPeers.h"
#include "MaildirFill.h"
#include "MailStore.h"
#include "RunTask.h"
#include "SyncEngine.h"
#include "Timestamp.h"

#include <QSet>
#include <QTest>

#include <tuple>

// A folder far past the backfill's cap against a real Dovecot.
class tst_SyncLargeFolder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { WRENFIELD_REQUIRE_PEER(dovecot.start(false)); }
    void cleanupTestCase() { dovecot.stop(); }
    void backfillStopsAtTheCap();

private:
    DovecotPeer dovecot;
};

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

    auto held = [&] {
        QSet<quint32> uids;
        QSet<QString> messageIDs;
        int count = 0;
        for (const MessageSummary &m : f.store.messages()) {
            if (m.accountID != f.accountID || m.folderRawPath != u"Archive")
                continue;
            ++count;
            uids.insert(m.uid);
            messageIDs.insert(m.messageID);
        }
        return std::tuple{count, uids, messageIDs};
    };
    const auto [count, uids, messageIDs] = held();
    QCOMPARE(count, cap);
    QCOMPARE(messageIDs.size(), cap);
    QSet<quint32> newest;
    for (quint32 uid = onServer - cap + 1; uid <= quint32(onServer); ++uid)
        newest.insert(uid);
    QCOMPARE(uids, newest);
    // Dovecot numbered the files in name order: UID n holds message n.
    QCOMPARE(f.store.messages().value(f.id(u"Archive"_qs, onServer - cap + 1)).messageID,
             u"%1.archive@fill.example.test"_qs.arg(onServer - cap + 1));

    TestSupport::run(f.engine->syncOnce({}, false));
    f.settle();
    QCOMPARE(std::get<0>(held()), cap);
}

QTEST_GUILESS_MAIN(tst_SyncLargeFolder)
#include "tst_SyncLargeFolder.moc"
