#include "DovecotAccount.h"
#include "LineProxy.h"
#include "LoopbackPeers.h"
#include "MaildirFill.h"
#include "MailStore.h"
#include "Persistence.h"
#include "RunTask.h"
#include "SeededMail.h"
#include "SyncEngine.h"
#include "SyncKeeper.h"
#include "SyncStatus.h"
#include "Timestamp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

struct ServerMessage {
    bool seen = false;
    bool flagged = false;
    bool answered = false;
    bool operator==(const ServerMessage &) const = default;
};
using Truth = std::map<quint32, ServerMessage>;

const QHash<QString, QString> &passwords = DovecotAccount::passwords;

// The account fixture and the flags the store holds of a folder.
struct Fixture : DovecotAccount {
    using DovecotAccount::DovecotAccount;
    Truth stored(const QString &rawPath) const
    {
        Truth t;
        for (const MessageSummary &m : store.messages())
            if (m.accountID == accountID && m.folderRawPath == rawPath)
                t[m.uid] = {m.seen, m.flagged, m.answered};
        return t;
    }
};

} // namespace

// Whole passes against a real Dovecot: the store must end up agreeing with the server's own view
// (doveadm), on a full instance and on one without CONDSTORE, SPECIAL-USE, MOVE and UIDPLUS.
class tst_SyncDovecot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstPassAgreesWithServer_data();
    void firstPassAgreesWithServer();
    void changesBetweenPasses_data();
    void changesBetweenPasses();
    void uidValidityChange_data();
    void uidValidityChange();
    void droppedConnectionRetriesOnce();
    void kicksDuringAPass_data();
    void kicksDuringAPass();
    void expungeDuringAFlagFetch_data();
    void expungeDuringAFlagFetch();
    void unchangedPassSelectsNothing();
    void idleSeesNewMail();
    void inboxRequestsDuringAPassCoalesce();
    void wakeAnnouncesMailThatCameMeanwhile();
    void serverCopyReplacesPlaceholder();
    void openedBodiesMatchServer();
    void prefetchStoresRecentBodies();
    void rawSourceFetchedOnDemand();
    void noFilesOnceTheMessageIsGone_data();
    void noFilesOnceTheMessageIsGone();
    void backfillFetchesOlderMail_data();
    void backfillFetchesOlderMail();
    void loadOlderPagesBackwards_data();
    void loadOlderPagesBackwards();
    void resetsWhileRunning_data();
    void resetsWhileRunning();
    void deletedElsewhereComesBack_data();
    void deletedElsewhereComesBack();
    void changesBetweenSelectAndFetch_data();
    void changesBetweenSelectAndFetch();

private:
    DovecotPeer &peer(bool reducedInstance) { return reducedInstance ? reduced : full; }
    // Deletes the mailbox (when there is one) and makes it again, empty, under a new UIDVALIDITY.
    void recreate(DovecotPeer &p, const QString &user, const QString &mailbox);
    void seed(DovecotPeer &p, const QString &user, const QString &mailbox, int count, quint32 seed, double newest);
    Truth truth(DovecotPeer &p, const QString &user, const QString &mailbox);
    QByteArray serverBytes(DovecotPeer &p, const QString &user, const QString &mailbox, quint32 uid);
    void expectAgreement(DovecotPeer &p, const QString &user, const Fixture &f, const QStringList &mailboxes);

    DovecotPeer full;
    DovecotPeer reduced;
};

void tst_SyncDovecot::initTestCase()
{
    WRENFIELD_REQUIRE_PEER(full.start(false));
    WRENFIELD_REQUIRE_PEER(reduced.start(true));
    // Folders the reduced instance does not make by itself; it finds their roles by name only.
    for (const QString &user : passwords.keys())
        for (const QString &name : {u"Sent"_qs, u"Drafts"_qs, u"Trash"_qs, u"Junk"_qs, u"Archive"_qs})
            reduced.doveadm({u"mailbox"_qs, u"create"_qs, u"-u"_qs, user, name});
    for (const QString &user : passwords.keys())
        full.doveadm({u"mailbox"_qs, u"create"_qs, u"-u"_qs, user, u"Receipts"_qs});
}

void tst_SyncDovecot::cleanupTestCase()
{
    full.stop();
    reduced.stop();
}

void tst_SyncDovecot::recreate(DovecotPeer &p, const QString &user, const QString &mailbox)
{
    p.doveadm({u"mailbox"_qs, u"delete"_qs, u"-u"_qs, user, mailbox});
    // UIDVALIDITY is a time stamp in seconds on Dovecot: a recreation in the same second could reuse it.
    QTest::qWait(1100);
    QCOMPARE(p.doveadm({u"mailbox"_qs, u"create"_qs, u"-u"_qs, user, mailbox}), 0);
}

void tst_SyncDovecot::seed(DovecotPeer &p, const QString &user, const QString &mailbox, int count, quint32 seedValue,
                           double newest)
{
    for (const QByteArray &m : SeededMail::messages(seedValue, count, mailbox.toLower(), newest))
        QCOMPARE(p.doveadm({u"save"_qs, u"-u"_qs, user, u"-m"_qs, mailbox}, m), 0);
}

Truth tst_SyncDovecot::truth(DovecotPeer &p, const QString &user, const QString &mailbox)
{
    QByteArray out;
    p.doveadm({u"-f"_qs, u"tab"_qs, u"fetch"_qs, u"-u"_qs, user, u"uid flags"_qs, u"mailbox"_qs, mailbox}, {}, &out);
    Truth t;
    const QList<QByteArray> lines = out.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split('\t');
        if (cells.size() < 2 || cells[0].isEmpty())
            continue;
        const QByteArray flags = cells[1].toLower();
        // The client never shows a message a move left flagged \Deleted.
        if (flags.contains("\\deleted"))
            continue;
        t[cells[0].toUInt()] = {flags.contains("\\seen"), flags.contains("\\flagged"), flags.contains("\\answered")};
    }
    return t;
}

void tst_SyncDovecot::expectAgreement(DovecotPeer &p, const QString &user, const Fixture &f,
                                      const QStringList &mailboxes)
{
    for (const QString &mailbox : mailboxes) {
        const Truth server = truth(p, user, mailbox);
        const Truth local = f.stored(mailbox);
        if (local != server)
            QFAIL(qPrintable(u"%1: store holds %2 messages, server %3"_qs.arg(mailbox).arg(local.size()).arg(server.size())));
    }
    for (const MessageSummary &m : f.store.messages())
        QVERIFY2(m.uid != 0, "a placeholder was left behind");
}

void tst_SyncDovecot::firstPassAgreesWithServer_data()
{
    QTest::addColumn<bool>("reducedInstance");
    QTest::newRow("full: roles from special-use") << false;
    QTest::newRow("reduced: roles from names") << true;
}

void tst_SyncDovecot::firstPassAgreesWithServer()
{
    QFETCH(bool, reducedInstance);
    DovecotPeer &p = peer(reducedInstance);
    const double week = Timestamp::now() - 7 * 86400;
    seed(p, u"alice"_qs, u"INBOX"_qs, 40, 1, week);
    seed(p, u"alice"_qs, u"Sent"_qs, 8, 2, week);
    seed(p, u"alice"_qs, u"Archive"_qs, 12, 3, week);
    seed(p, u"alice"_qs, u"Junk"_qs, 3, 4, week);
    QCOMPARE(p.doveadm({u"flags"_qs, u"add"_qs, u"-u"_qs, u"alice"_qs, u"\\Seen \\Answered"_qs, u"mailbox"_qs,
                        u"INBOX"_qs, u"uid"_qs, u"1:10"_qs}),
             0);

    Fixture f(p, u"alice"_qs);
    QSignalSpy announced(&f.store, &MailStore::newMail);
    f.pass();
    QCOMPARE(f.store.syncState().value(f.accountID).phase, SyncStatus::Phase::idle);
    QVERIFY(f.engine->firstSyncDone());

    QHash<QString, FolderRole> roles;
    for (const Folder &folder : f.store.folders().value(f.accountID))
        roles.insert(folder.rawPath, folder.role);
    const QHash<QString, FolderRole> expected{{u"INBOX"_qs, FolderRole::inbox}, {u"Sent"_qs, FolderRole::sent},
                                              {u"Drafts"_qs, FolderRole::drafts}, {u"Trash"_qs, FolderRole::trash},
                                              {u"Junk"_qs, FolderRole::spam}, {u"Archive"_qs, FolderRole::archive}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(roles.value(it.key(), FolderRole::snoozed), it.value());
    expectAgreement(p, u"alice"_qs, f, {u"INBOX"_qs, u"Sent"_qs, u"Archive"_qs, u"Junk"_qs, u"Drafts"_qs});
    // The first pass of an account announces nothing; Sent teaches the known senders.
    QCOMPARE(announced.size(), 0);
    QVERIFY(f.store.userCollections().knownSenders().contains(u"alice@example.test"_qs));
    const Folder inbox = *f.store.folder(f.accountID, FolderRole::inbox);
    QCOMPARE(inbox.total, 40);
    QVERIFY(inbox.uidValidity != 0);
    QCOMPARE(inbox.modSeq != 0, !reducedInstance);
}

void tst_SyncDovecot::changesBetweenPasses_data()
{
    QTest::addColumn<bool>("reducedInstance");
    QTest::newRow("full: CHANGEDSINCE and the EXISTS arithmetic") << false;
    QTest::newRow("reduced: whole flag lists") << true;
}

void tst_SyncDovecot::changesBetweenPasses()
{
    QFETCH(bool, reducedInstance);
    DovecotPeer &p = peer(reducedInstance);
    seed(p, u"bob"_qs, u"INBOX"_qs, 20, 11, Timestamp::now() - 86400);
    Fixture f(p, u"bob"_qs);
    QSignalSpy announced(&f.store, &MailStore::newMail);
    f.pass();
    expectAgreement(p, u"bob"_qs, f, {u"INBOX"_qs});

    QCOMPARE(p.doveadm({u"flags"_qs, u"add"_qs, u"-u"_qs, u"bob"_qs, u"\\Seen"_qs, u"mailbox"_qs, u"INBOX"_qs,
                        u"uid"_qs, u"1:5"_qs}),
             0);
    QCOMPARE(p.doveadm({u"flags"_qs, u"add"_qs, u"-u"_qs, u"bob"_qs, u"\\Flagged \\Answered"_qs, u"mailbox"_qs,
                        u"INBOX"_qs, u"uid"_qs, u"6"_qs}),
             0);
    QCOMPARE(p.doveadm({u"expunge"_qs, u"-u"_qs, u"bob"_qs, u"mailbox"_qs, u"INBOX"_qs, u"uid"_qs, u"7:8"_qs}), 0);
    seed(p, u"bob"_qs, u"INBOX"_qs, 3, 12, Timestamp::now() - 60);
    f.pass();
    expectAgreement(p, u"bob"_qs, f, {u"INBOX"_qs});
    // The three new unread messages, announced once, newest first.
    QCOMPARE(announced.size(), 1);
    const auto arrived = announced.first().first().value<QList<MessageSummary>>();
    QCOMPARE(arrived.size(), 3);
    QVERIFY(arrived[0].date > arrived[1].date && arrived[1].date > arrived[2].date);

    // A pass with nothing changed announces nothing and keeps agreeing.
    f.pass();
    QCOMPARE(announced.size(), 1);
    expectAgreement(p, u"bob"_qs, f, {u"INBOX"_qs});
}

void tst_SyncDovecot::uidValidityChange_data()
{
    bothInstances();
}

// A recreated mailbox reuses UIDs for other messages: the old ones must all leave the store.
void tst_SyncDovecot::uidValidityChange()
{
    QFETCH(bool, reducedInstance);
    DovecotPeer &p = peer(reducedInstance);
    seed(p, u"carol"_qs, u"Archive"_qs, 6, 21, Timestamp::now() - 86400);
    Fixture f(p, u"carol"_qs);
    f.pass();
    expectAgreement(p, u"carol"_qs, f, {u"Archive"_qs});
    const quint32 before = f.store.folder(f.accountID, u"Archive"_qs)->uidValidity;

    recreate(p, u"carol"_qs, u"Archive"_qs);
    seed(p, u"carol"_qs, u"Archive"_qs, 4, 22, Timestamp::now() - 3600);
    f.pass();
    expectAgreement(p, u"carol"_qs, f, {u"Archive"_qs});
    QVERIFY(f.store.folder(f.accountID, u"Archive"_qs)->uidValidity != before);
    for (const MessageSummary &m : f.store.messages())
        if (m.folderRawPath == u"Archive")
            QVERIFY2(m.messageID.isEmpty() || m.messageID.contains(u".22."), qPrintable(m.messageID));
}

// A connection killed by the server between passes costs one silent reconnect, not an error.
void tst_SyncDovecot::droppedConnectionRetriesOnce()
{
    seed(full, u"alice"_qs, u"INBOX"_qs, 2, 31, Timestamp::now() - 86400);
    Fixture f(full, u"alice"_qs);
    f.pass();
    const int passes = f.engine->passesRun();
    QCOMPARE(full.doveadm({u"kick"_qs, u"alice"_qs}), 0);
    seed(full, u"alice"_qs, u"INBOX"_qs, 1, 32, Timestamp::now());
    f.pass();
    QCOMPARE(f.engine->passesRun(), passes + 2);
    QCOMPARE(f.store.syncState().value(f.accountID).phase, SyncStatus::Phase::idle);
    expectAgreement(full, u"alice"_qs, f, {u"INBOX"_qs});
}

void tst_SyncDovecot::kicksDuringAPass_data()
{
    QTest::addColumn<int>("kicks");
    QTest::addColumn<bool>("failed");
    QTest::newRow("one kick: one silent reconnect") << 1 << false;
    QTest::newRow("a second kick in the repeat: the account's error") << 2 << true;
}

// The server ends the session in the middle of a pass (right after its connection check). Once
// costs a silent repeat on a new connection; the repeat dropped again shows the error, and the
// next request starts afresh.
void tst_SyncDovecot::kicksDuringAPass()
{
    QFETCH(int, kicks);
    QFETCH(bool, failed);
    seed(full, u"alice"_qs, u"INBOX"_qs, 3, 33, Timestamp::now() - 86400);
    Fixture f(full, u"alice"_qs);
    using Phase = SyncStatus::Phase;
    std::optional<Phase> before;
    int left = kicks;
    connect(&f.store, &MailStore::changed, &f.store, [&](MailStore::Property property) {
        if (property != MailStore::Property::syncState)
            return;
        const Phase phase = f.store.syncState().value(f.accountID).phase;
        if (phase == Phase::syncing && before != Phase::syncing && left > 0) {
            --left;
            // Without letting the pass go on.
            QVERIFY2(DovecotAccount::kick(full, u"alice"_qs), "the kicked session stayed");
        }
        before = phase;
    });
    f.pass();
    QCOMPARE(left, 0);
    QCOMPARE(f.engine->passesRun(), 2);
    const SyncStatus state = f.store.syncState().value(f.accountID);
    QCOMPARE(state.phase, failed ? Phase::error : Phase::idle);
    if (failed)
        QVERIFY2(state.message.value_or(QString()).startsWith(u"Test alice: "_qs),
                 qPrintable(state.message.value_or(QString())));
    f.pass();
    QCOMPARE(f.engine->passesRun(), 3);
    QCOMPARE(f.store.syncState().value(f.accountID).phase, Phase::idle);
    expectAgreement(full, u"alice"_qs, f, {u"INBOX"_qs});
}

void tst_SyncDovecot::expungeDuringAFlagFetch_data()
{
    QTest::addColumn<bool>("reducedInstance");
    QTest::addColumn<QByteArray>("flagFetch");
    QTest::newRow("full: whole flag list") << false << QByteArray("(UID FLAGS)");
    QTest::newRow("full: CHANGEDSINCE") << false << QByteArray("(CHANGEDSINCE ");
    QTest::newRow("reduced: whole flag list") << true << QByteArray("(UID FLAGS)");
}

// Another session expunges a held message while the flag fetch is on its way: the pass completes,
// keeps every other message, and the store agrees with the server at the latest after one more pass.
void tst_SyncDovecot::expungeDuringAFlagFetch()
{
    QFETCH(bool, reducedInstance);
    QFETCH(QByteArray, flagFetch);
    DovecotPeer &p = peer(reducedInstance);
    recreate(p, u"bob"_qs, u"Receipts"_qs);
    seed(p, u"bob"_qs, u"Receipts"_qs, 6, 34, Timestamp::now() - 86400);
    Fixture f(p, u"bob"_qs);
    LineProxy proxy(p.imapPort);
    f.connectTo(proxy.port());
    const QStringList receipts{u"Receipts"_qs};
    TestSupport::run(f.engine->syncOnce(receipts, false));
    f.settle();
    expectAgreement(p, u"bob"_qs, f, receipts);
    bool expunged = false;
    proxy.beforeForwarding = [&](const QByteArray &line) {
        if (expunged || !line.contains("UID FETCH 1:* (UID FLAGS") || !line.contains(flagFetch))
            return;
        expunged = true;
        QCOMPARE(p.doveadm({u"expunge"_qs, u"-u"_qs, u"bob"_qs, u"mailbox"_qs, u"Receipts"_qs, u"uid"_qs, u"3"_qs}), 0);
    };
    // The first flag fetch after a start is whole, the next asks CHANGEDSINCE where it can; a flag
    // change brings the folder past the STATUS comparison to its flag fetch.
    for (const QString &flag : {u"\\Seen"_qs, u"\\Flagged"_qs}) {
        if (expunged)
            break;
        QCOMPARE(p.doveadm({u"flags"_qs, u"add"_qs, u"-u"_qs, u"bob"_qs, flag, u"mailbox"_qs, u"Receipts"_qs,
                            u"uid"_qs, u"5"_qs}),
                 0);
        TestSupport::run(f.engine->syncOnce(receipts, false));
        f.settle();
        QCOMPARE(f.store.syncState().value(f.accountID).phase, SyncStatus::Phase::idle);
    }
    QVERIFY2(expunged, "no such flag fetch of the folder");
    const Truth held = f.stored(u"Receipts"_qs);
    for (quint32 uid : {1u, 2u, 4u, 5u, 6u})
        QVERIFY2(held.count(uid) == 1, qPrintable(QString::number(uid)));
    TestSupport::run(f.engine->syncOnce(receipts, false));
    f.settle();
    expectAgreement(p, u"bob"_qs, f, receipts);
    QCOMPARE(f.stored(u"Receipts"_qs).count(3), size_t(0));
    // The engine's LOGOUTs pass through the relay on this thread: let them end before it goes.
    f.engine->stop();
    QTRY_COMPARE_WITH_TIMEOUT(proxy.open, 0, 30000);
}

// An unchanged pass costs the STATUS round trip and no SELECT, while mail that reached the folder the
// previous pass ended on (whose STATUS the server would answer from the stale selection) is still seen.
void tst_SyncDovecot::unchangedPassSelectsNothing()
{
    full.doveadm({u"mailbox"_qs, u"create"_qs, u"-u"_qs, u"bob"_qs, u"Stale"_qs});
    seed(full, u"bob"_qs, u"Stale"_qs, 3, 51, Timestamp::now() - 86400);
    Fixture f(full, u"bob"_qs);
    LineProxy proxy(full.imapPort);
    f.connectTo(proxy.port());
    const QStringList stale{u"Stale"_qs};
    const auto pass = [&] {
        TestSupport::run(f.engine->syncOnce(stale, false));
        f.settle();
    };
    pass();
    seed(full, u"bob"_qs, u"Stale"_qs, 1, 52, Timestamp::now());
    pass();
    expectAgreement(full, u"bob"_qs, f, stale);

    const qsizetype before = proxy.lines.size();
    pass();
    for (qsizetype i = before; i < proxy.lines.size(); ++i) {
        const QByteArray &line = proxy.lines[i];
        QVERIFY2(!line.contains(" SELECT ") && !line.contains(" EXAMINE "), line.constData());
    }
    QVERIFY(proxy.lines.size() > before);
    f.engine->stop();
    QTRY_COMPARE_WITH_TIMEOUT(proxy.open, 0, 30000);
}

// A message saved while the IDLE connection waits is fetched by one inbox pass and announced.
void tst_SyncDovecot::idleSeesNewMail()
{
    seed(full, u"bob"_qs, u"INBOX"_qs, 1, 41, Timestamp::now() - 86400);
    Fixture f(full, u"bob"_qs);
    QSignalSpy announced(&f.store, &MailStore::newMail);
    f.engine->start();
    QVERIFY(QTest::qWaitFor([&] { return f.engine->firstSyncDone() && f.engine->idleReady(); }, 20000));
    const int passes = f.engine->passesRun();
    seed(full, u"bob"_qs, u"INBOX"_qs, 1, 42, Timestamp::now());
    QVERIFY(QTest::qWaitFor([&] { return announced.size() == 1; }, 10000));
    QCOMPARE(announced.first().first().value<QList<MessageSummary>>().first().subject, u"inbox message 0"_qs);
    QCOMPARE(f.engine->passesRun(), passes + 1);
    expectAgreement(full, u"bob"_qs, f, {u"INBOX"_qs});
}

// However many inbox-only requests arrive during a pass, one inbox pass follows; full ones drop.
void tst_SyncDovecot::inboxRequestsDuringAPassCoalesce()
{
    Fixture f(full, u"carol"_qs);
    auto running = f.engine->syncOnce({}, false);
    QVERIFY(f.engine->syncing());
    for (int i = 0; i < 3; ++i)
        TestSupport::run(f.engine->syncOnce({}, true));
    TestSupport::run(f.engine->syncOnce({u"Receipts"_qs}, false));
    TestSupport::run(std::move(running));
    QVERIFY(QTest::qWaitFor([&] { return f.engine->passesRun() == 2 && !f.engine->syncing(); }, 10000));
    QTest::qWait(300);
    QCOMPARE(f.engine->passesRun(), 2);
}

// A new engine after a wake knows nothing, but the store does: what came meanwhile is announced.
void tst_SyncDovecot::wakeAnnouncesMailThatCameMeanwhile()
{
    seed(full, u"alice"_qs, u"INBOX"_qs, 1, 51, Timestamp::now() - 86400);
    Fixture f(full, u"alice"_qs);
    f.pass();
    QSignalSpy announced(&f.store, &MailStore::newMail);
    seed(full, u"alice"_qs, u"INBOX"_qs, 1, 52, Timestamp::now() - 120);
    SyncKeeper keeper;
    keeper.timing.afterWake = 0.05;
    keeper.start(f.store);
    keeper.woke();
    QVERIFY(QTest::qWaitFor([&] { return announced.size() == 1; }, 15000));
    const auto replaced = std::static_pointer_cast<SyncEngine>(f.store.engineRoster().engines().value(f.accountID));
    QVERIFY(replaced != f.engine);
    QCOMPARE(announced.first().first().value<QList<MessageSummary>>().size(), 1);
    replaced->stop();
}

// The local copy a move or send put into a folder gives way to the server's own copy, which takes
// the user's local state (pin, chosen tab) kept under its Message-ID.
void tst_SyncDovecot::serverCopyReplacesPlaceholder()
{
    Fixture f(full, u"carol"_qs);
    MessageSummary placeholder;
    placeholder.id = u"pending-1"_qs;
    placeholder.accountID = f.accountID;
    placeholder.folderRawPath = u"INBOX"_qs;
    placeholder.messageID = u"moved.1@example.test"_qs;
    MessageSummary elsewhere = placeholder;
    elsewhere.id = u"pending-2"_qs;
    elsewhere.folderRawPath = u"Archive"_qs;
    f.store.setMessages({{placeholder.id, placeholder}, {elsewhere.id, elsewhere}});
    f.store.localState().setPendingIDs({placeholder.id, elsewhere.id});
    LocalMeta meta;
    meta.pinned = true;
    meta.category = InboxCategory::promotions;
    f.store.localState().setEntries({{f.accountID + u"|moved.1@example.test"_qs, meta}});
    QCOMPARE(full.doveadm({u"save"_qs, u"-u"_qs, u"carol"_qs, u"-m"_qs, u"INBOX"_qs},
                          "From: ann@example.test\r\nTo: carol@example.test\r\nSubject: moved\r\n"
                          "Message-ID: <moved.1@example.test>\r\n\r\nMoved here.\r\n"),
             0);
    f.pass();
    QVERIFY(!f.store.messages().contains(u"pending-1"_qs));
    QCOMPARE(f.store.localState().pendingIDs(), QSet<QString>{u"pending-2"_qs});
    const auto server = std::find_if(f.store.messages().cbegin(), f.store.messages().cend(),
                                     [](const MessageSummary &m) { return m.subject == u"moved"; });
    QVERIFY(server != f.store.messages().cend());
    QVERIFY(server->pinned);
    QCOMPARE(server->category, InboxCategory::promotions);
}

void tst_SyncDovecot::resetsWhileRunning_data()
{
    bothInstances();
}

// One engine through a new UIDVALIDITY over the same UIDs and the re-creation of a role folder and
// of a custom one: each reset folder is fetched again as on a first sync, older mail of the role
// folder included, and the store agrees with the server after every round and a quiet pass.
void tst_SyncDovecot::resetsWhileRunning()
{
    QFETCH(bool, reducedInstance);
    DovecotPeer &p = peer(reducedInstance);
    const QString user = u"alice"_qs;
    const double week = Timestamp::now() - 7 * 86400;
    // More than the 80 newest a first pass takes of a sent folder; every third one read.
    const auto fill = [&](const QString &mailbox, int count, const QString &tag) {
        recreate(p, user, mailbox);
        QCOMPARE(MaildirFill::fill(p, user, mailbox, count, tag, week), QString());
    };
    fill(u"Sent"_qs, 100, u"sent1"_qs);
    fill(u"Projects"_qs, 30, u"projects1"_qs);
    Fixture f(p, user);
    const QStringList folders{u"INBOX"_qs, u"Sent"_qs, u"Projects"_qs};
    // Checked after every round, so a failure names the round.
    const auto round = [&](const char *what) {
        TestSupport::run(f.engine->syncOnce({u"Projects"_qs}, false));
        f.settle();
        QVERIFY2(f.store.syncState().value(f.accountID).phase == SyncStatus::Phase::idle, what);
        expectAgreement(p, user, f, folders);
        if (QTest::currentTestFailed())
            qWarning("after %s", what);
    };
    round("the first sync");
    if (QTest::currentTestFailed())
        return;

    // Dovecot ends a session whose selected mailbox changes under it: the engine's sessions go first.
    QVERIFY(DovecotAccount::kick(p, user));
    const quint32 before = f.store.folder(f.accountID, u"Sent"_qs)->uidValidity;
    QCOMPARE(p.doveadm({u"mailbox"_qs, u"update"_qs, u"-u"_qs, user, u"--uid-validity"_qs,
                        QString::number(before + 1000), u"Sent"_qs}),
             0);
    round("a new UIDVALIDITY");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.store.folder(f.accountID, u"Sent"_qs)->uidValidity, before + 1000);

    QVERIFY(DovecotAccount::kick(p, user));
    fill(u"Sent"_qs, 90, u"sent2"_qs);
    fill(u"Projects"_qs, 20, u"projects2"_qs);
    round("the re-creations");
    if (QTest::currentTestFailed())
        return;
    round("a quiet pass");
    if (QTest::currentTestFailed())
        return;
    for (const MessageSummary &m : f.store.messages())
        if (m.accountID == f.accountID && (m.folderRawPath == u"Sent" || m.folderRawPath == u"Projects"))
            QVERIFY2(m.messageID.contains(u".sent2@"_qs) || m.messageID.contains(u".projects2@"_qs),
                     qPrintable(m.messageID));
}

void tst_SyncDovecot::deletedElsewhereComesBack_data()
{
    QTest::addColumn<bool>("reducedInstance");
    // The message's place among the five held, from the oldest.
    QTest::addColumn<int>("place");
    QTest::newRow("full: the lowest held UID") << false << 0;
    QTest::newRow("full: a message among others") << false << 2;
    QTest::newRow("full: the highest held UID") << false << 4;
    QTest::newRow("reduced: the lowest held UID") << true << 0;
    QTest::newRow("reduced: the highest held UID") << true << 4;
}

// Another client marks a fresh inbox message \Deleted and takes the mark back: hidden meanwhile, then
// shown again once, as the message it was, by the next pass, and not announced as new mail.
void tst_SyncDovecot::deletedElsewhereComesBack()
{
    QFETCH(bool, reducedInstance);
    QFETCH(int, place);
    DovecotPeer &p = peer(reducedInstance);
    const QString user = u"bob"_qs;
    QCOMPARE(p.doveadm({u"expunge"_qs, u"-u"_qs, user, u"mailbox"_qs, u"INBOX"_qs, u"all"_qs}), 0);
    seed(p, user, u"INBOX"_qs, 5, 91, Timestamp::now() - 60);
    Fixture f(p, user);
    QSignalSpy announced(&f.store, &MailStore::newMail);
    const QStringList inbox{u"INBOX"_qs};
    const auto pass = [&] {
        TestSupport::run(f.engine->syncOnce(inbox, false));
        f.settle();
    };
    pass();
    const Truth first = f.stored(u"INBOX"_qs);
    QCOMPARE(first.size(), size_t(5));
    const quint32 uid = std::next(first.begin(), place)->first;
    const QString subject = f.store.messages().value(f.id(u"INBOX"_qs, uid)).subject;

    for (const QString &change : {u"add"_qs, u"remove"_qs}) {
        QCOMPARE(p.doveadm({u"flags"_qs, change, u"-u"_qs, user, u"\\Deleted"_qs, u"mailbox"_qs, u"INBOX"_qs,
                            u"uid"_qs, QString::number(uid)}),
                 0);
        pass();
        expectAgreement(p, user, f, inbox);
        QCOMPARE(f.store.messages().contains(f.id(u"INBOX"_qs, uid)), change == u"remove");
    }
    QCOMPARE(f.stored(u"INBOX"_qs), first);
    QCOMPARE(f.store.messages().value(f.id(u"INBOX"_qs, uid)).subject, subject);
    QCOMPARE(announced.size(), 0);
}

void tst_SyncDovecot::changesBetweenSelectAndFetch_data()
{
    // The command (after its tag) before which another session acts, in which pass, and whether it
    // delivers a message (else it expunges UID 3).
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("pass");
    QTest::addColumn<bool>("deliver");
    QTest::newRow("delivery between SELECT and the first fetch") << QByteArray("FETCH 1:* (UID FLAGS ") << 1 << true;
    QTest::newRow("expunge between SELECT and the first fetch") << QByteArray("FETCH 1:* (UID FLAGS ") << 1 << false;
    QTest::newRow("delivery between SELECT and the new-mail fetch") << QByteArray("UID FETCH 6:* ") << 2 << true;
    QTest::newRow("expunge between SELECT and the new-mail fetch") << QByteArray("UID FETCH 6:* ") << 2 << false;
}

// Another session delivers or expunges between a pass's SELECT and its fetch; then a held message
// is expunged between passes. The next pass (asking CHANGEDSINCE, which reports no expunges) must
// still find the store and server agreeing. Dovecot shows a session what changed only as a command
// ends, so a fetch right after SELECT sees what SELECT counted; the scripted flag-answer test covers
// a server that brings later mail into the fetch.
void tst_SyncDovecot::changesBetweenSelectAndFetch()
{
    QFETCH(QByteArray, command);
    QFETCH(int, pass);
    QFETCH(bool, deliver);
    const QString user = u"carol"_qs;
    const QString folder = u"Counted"_qs;
    recreate(full, user, folder);
    seed(full, user, folder, 5, 101, Timestamp::now() - 86400);
    Fixture f(full, user);
    LineProxy proxy(full.imapPort);
    f.connectTo(proxy.port());
    int passes = 0;
    bool acted = false;
    bool inFolder = false;
    proxy.beforeForwarding = [&](const QByteArray &line) {
        const QByteArray untagged = line.mid(line.indexOf(' ') + 1);
        if (untagged.startsWith("SELECT ") || untagged.startsWith("EXAMINE "))
            inFolder = untagged.contains(" \"Counted\"");
        if (acted || passes != pass || !inFolder || !untagged.startsWith(command))
            return;
        acted = true;
        if (deliver)
            seed(full, user, folder, 1, 102, Timestamp::now() - 60);
        else
            QCOMPARE(full.doveadm({u"expunge"_qs, u"-u"_qs, user, u"mailbox"_qs, folder, u"uid"_qs, u"3"_qs}), 0);
    };
    const auto syncPass = [&] {
        ++passes;
        TestSupport::run(f.engine->syncOnce({folder}, false));
        f.settle();
        QCOMPARE(f.store.syncState().value(f.accountID).phase, SyncStatus::Phase::idle);
    };
    syncPass();
    // New mail takes the second pass to its new-mail fetch.
    seed(full, user, folder, 1, 103, Timestamp::now() - 120);
    syncPass();
    QVERIFY2(acted, "no such command in that pass");
    QCOMPARE(full.doveadm({u"expunge"_qs, u"-u"_qs, user, u"mailbox"_qs, folder, u"uid"_qs, u"2"_qs}), 0);
    syncPass();
    expectAgreement(full, user, f, {folder});
    f.engine->stop();
    QTRY_COMPARE_WITH_TIMEOUT(proxy.open, 0, 30000);
}

QTEST_GUILESS_MAIN(tst_SyncDovecot)
#include "tst_SyncDovecot.moc"

QByteArray tst_SyncDovecot::serverBytes(DovecotPeer &p, const QString &user, const QString &mailbox, quint32 uid)
{
    QByteArray out;
    p.doveadm({u"-f"_qs, u"flow"_qs, u"fetch"_qs, u"-u"_qs, user, u"text"_qs, u"mailbox"_qs, mailbox, u"uid"_qs,
               QString::number(uid)},
              {}, &out);
    // flow output is "text=<message>"; doveadm writes LF line ends.
    if (out.startsWith("text="))
        out.remove(0, 5);
    return out;
}

namespace {

// An independent parse of the server's bytes (Python's email package): the plain text and each
// attachment's file name and SHA-256, one per line.
QStringList independentParse(const QByteArray &raw)
{
    QProcess python;
    python.start(u"python3"_qs, {u"-c"_qs, uR"(
import sys, email, hashlib
from email import policy
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.default)
for part in m.walk():
    if part.is_multipart(): continue
    if part.get_content_disposition() == 'attachment':
        print('file', part.get_filename(), hashlib.sha256(part.get_payload(decode=True)).hexdigest())
)"_qs});
    python.write(raw);
    python.closeWriteChannel();
    python.waitForFinished();
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// Opening downloads the whole message without marking it read; its attachments land under safe,
// unique names with the bytes an independent parser finds in the server's copy.
void tst_SyncDovecot::openedBodiesMatchServer()
{
    seed(full, u"bob"_qs, u"Archive"_qs, 12, 41, Timestamp::now() - 40 * 86400);
    Fixture f(full, u"bob"_qs);
    f.pass();
    int withFiles = 0;
    const QList<MessageSummary> all = f.store.messages().values();
    for (const MessageSummary &m : all) {
        if (m.folderRawPath != u"Archive")
            continue;
        QVERIFY(!f.store.bodies().contains(m.id));
        const std::optional<MessageBody> body = TestSupport::run(f.store.messageBodies().ensure(m.id));
        QVERIFY2(body && !body->loadError, qPrintable(m.subject));
        const QByteArray server = serverBytes(full, u"bob"_qs, u"Archive"_qs, m.uid);
        QFile rawFile(f.root.path() + u"/Bodies/"_qs + Persistence::key(m.id) + u".eml"_qs);
        f.store.persistence().flush();
        QVERIFY(rawFile.open(QIODevice::ReadOnly));
        const QByteArray raw = rawFile.readAll();
        // doveadm prints LF line ends and ends its output with a line feed of its own.
        QCOMPARE(QByteArray(raw).replace("\r\n", "\n").trimmed(), server.trimmed());
        QCOMPARE(body->rawSize, raw.size());

        QStringList expected = independentParse(raw);
        QStringList got;
        QSet<QString> names;
        for (const Attachment &a : body->attachments) {
            if (a.isInline)
                continue;
            QVERIFY(a.localPath);
            const QString name = a.localPath->section(u'/', -1);
            QVERIFY2(!names.contains(name.toLower()), qPrintable(name));
            names.insert(name.toLower());
            QVERIFY(a.localPath->startsWith(f.root.path() + u"/Attachments/"_qs));
            QFile file(*a.localPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            got << u"file "_qs + a.filename + u' ' +
                       QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
            ++withFiles;
        }
        QCOMPARE(got, expected);
    }
    QVERIFY(withFiles > 0);
    // BODY.PEEK[] leaves the server's seen flags alone.
    for (const auto &[uid, state] : truth(full, u"bob"_qs, u"Archive"_qs))
        QVERIFY(!state.seen);

    // A message gone from the server gives the reader's sentence and no retry.
    const MessageSummary some = *std::find_if(all.cbegin(), all.cend(), [](const MessageSummary &m) {
        return m.folderRawPath == u"Archive";
    });
    QCOMPARE(full.doveadm({u"expunge"_qs, u"-u"_qs, u"bob"_qs, u"mailbox"_qs, u"Archive"_qs, u"uid"_qs,
                           QString::number(some.uid)}),
             0);
    // A session may still serve a message expunged elsewhere until it hears of it: ask afresh.
    f.engine->stop();
    QString error;
    try {
        TestSupport::run(f.engine->fetchBody(some));
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QCOMPARE(error, u"The message is no longer on the server."_qs);
}

// After a pass the recent inbox mail is in memory without being opened, nothing stays "on its way" and the prefetch connection is closed.
void tst_SyncDovecot::prefetchStoresRecentBodies()
{
    seed(full, u"carol"_qs, u"INBOX"_qs, 25, 51, Timestamp::now() - 3600);
    Fixture f(full, u"carol"_qs);
    f.pass();
    int inbox = 0;
    for (const MessageSummary &m : f.store.messages()) {
        if (m.folderRawPath != u"INBOX")
            continue;
        ++inbox;
        QVERIFY2(f.store.bodies().contains(m.id), qPrintable(m.subject));
        QVERIFY(!m.preview.isEmpty());
    }
    QVERIFY(inbox >= 25);
    QVERIFY(f.store.messageBodies().loading().isEmpty());
    QVERIFY(!f.engine->hasPrefetchClient());
    // Every body held in memory is also on disk, so the next start does not fetch it again.
    f.store.persistence().queue().drain();
    int held = 0;
    for (auto body = f.store.bodies().cbegin(); body != f.store.bodies().cend(); ++body) {
        // The sample mailbox's bodies live in memory only.
        if (!body.key().startsWith(f.accountID + QChar(1)))
            continue;
        ++held;
        QVERIFY2(f.store.persistence().hasBody(body.key()), qPrintable(f.store.messages().value(body.key()).subject));
    }
    QVERIFY(held >= 25);
}

// A body kept without its source (an older download): the source comes from the server when asked
// for, byte for byte, and is kept; the body stays as it was.
void tst_SyncDovecot::rawSourceFetchedOnDemand()
{
    QCOMPARE(full.doveadm({u"mailbox"_qs, u"create"_qs, u"-u"_qs, u"bob"_qs, u"Kept"_qs}), 0);
    seed(full, u"bob"_qs, u"Kept"_qs, 1, 61, Timestamp::now() - 40 * 86400);
    Fixture f(full, u"bob"_qs);
    f.pass();
    // A folder of the user's own is synchronised when asked for.
    TestSupport::run(f.engine->syncOnce({u"Kept"_qs}, false));
    f.settle();
    const QList<MessageSummary> all = f.store.messages().values();
    const auto found = std::find_if(all.cbegin(), all.cend(), [](const MessageSummary &m) { return m.folderRawPath == u"Kept"; });
    QVERIFY(found != all.cend());
    MessageBody kept;
    kept.text = u"kept without its source"_qs;
    f.store.setBody(found->id, kept);
    QVERIFY(f.store.messageBodies().rawSourceOnServer(found->id));
    QVERIFY(!f.store.messageBodies().rawSource(found->id));

    const std::optional<QByteArray> raw = TestSupport::run(f.store.messageBodies().fetchRawSource(found->id));
    QVERIFY(raw);
    // doveadm prints LF line ends and ends its output with a line feed of its own.
    QCOMPARE(QByteArray(*raw).replace("\r\n", "\n").trimmed(), serverBytes(full, u"bob"_qs, u"Kept"_qs, found->uid).trimmed());
    QCOMPARE(f.store.messageBodies().rawSource(found->id), raw);
    QVERIFY(!f.store.messageBodies().rawSourceOnServer(found->id));
    QCOMPARE(f.store.bodies().value(found->id).text, kept.text);
}

void tst_SyncDovecot::noFilesOnceTheMessageIsGone_data()
{
    QTest::addColumn<bool>("rawSource");
    QTest::addColumn<bool>("wholeAccount");
    QTest::newRow("reader: the message removed") << false << false;
    QTest::newRow("reader: the account removed") << false << true;
    QTest::newRow("raw source: the message removed") << true << false;
    QTest::newRow("raw source: the account removed") << true << true;
}

// The message, or its whole account, goes while its download is on the server: no body, raw source or
// attachment of it is left on disk.
void tst_SyncDovecot::noFilesOnceTheMessageIsGone()
{
    QFETCH(bool, rawSource);
    QFETCH(bool, wholeAccount);
    const QString user = u"bob"_qs;
    recreate(full, user, u"Leaving"_qs);
    const QByteArray message = "From: Ann <ann@example.test>\r\nTo: bob@example.test\r\n"
                               "Date: Mon, 2 Nov 2026 10:00:00 +0000\r\nMessage-ID: <leaving@x.test>\r\n"
                               "Subject: with a file\r\nMIME-Version: 1.0\r\n"
                               "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
                               "--b\r\nContent-Type: text/plain\r\n\r\nSee the file.\r\n"
                               "--b\r\nContent-Type: application/pdf; name=a.pdf\r\n"
                               "Content-Disposition: attachment; filename=a.pdf\r\n"
                               "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\n--b--\r\n";
    QCOMPARE(full.doveadm({u"save"_qs, u"-u"_qs, user, u"-m"_qs, u"Leaving"_qs}, message), 0);
    LineProxy proxy(full.imapPort);
    Fixture f(full, user);
    f.connectTo(proxy.port());
    f.pass();
    TestSupport::run(f.engine->syncOnce({u"Leaving"_qs}, false));
    f.settle();
    const QString id = f.id(u"Leaving"_qs, 1);
    QVERIFY(f.store.messages().contains(id));
    QVERIFY(!f.store.persistence().hasBody(id));

    proxy.beforeForwarding = [&](const QByteArray &line) {
        if (!line.contains("BODY.PEEK[]") || !f.store.messages().contains(id))
            return;
        if (wholeAccount)
            f.store.removeAccount(f.accountID);
        else
            f.store.removeMessage(id);
    };
    if (rawSource)
        TestSupport::run(f.store.messageBodies().fetchRawSource(id));
    else
        TestSupport::run(f.store.messageBodies().ensure(id));
    QVERIFY(!f.store.messages().contains(id));
    f.settle();
    f.store.persistence().flush();
    const QString root = f.store.persistence().root();
    const QString key = Persistence::key(id);
    for (const QString &path : {root + u"/Attachments/"_qs + key, root + u"/Bodies/"_qs + key + u".json"_qs,
                                root + u"/Bodies/"_qs + key + u".eml"_qs})
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
}

void tst_SyncDovecot::backfillFetchesOlderMail_data()
{
    bothInstances();
}

void tst_SyncDovecot::backfillFetchesOlderMail()
{
    QFETCH(bool, reducedInstance);
    DovecotPeer &p = peer(reducedInstance);
    // More than the 80 newest a first pass takes of a sent folder.
    seed(p, u"bob"_qs, u"Sent"_qs, 95, 61, Timestamp::now() - 30 * 86400);
    Fixture f(p, u"bob"_qs);
    QSignalSpy announced(&f.store, &MailStore::newMail);
    f.pass();
    QVERIFY(!f.engine->backfilling());
    expectAgreement(p, u"bob"_qs, f, {u"INBOX"_qs, u"Sent"_qs, u"Archive"_qs, u"Drafts"_qs});
    QCOMPARE(announced.size(), 0);
    const QSet<QString> everyRole{u"INBOX"_qs, u"Sent"_qs, u"Archive"_qs, u"Drafts"_qs, u"Junk"_qs, u"Trash"_qs};
    QCOMPARE(f.engine->backfilled(), everyRole);

    // Once per engine: mail saved later comes through the passes, not through a second backfill.
    seed(p, u"bob"_qs, u"Archive"_qs, 2, 62, Timestamp::now() - 40 * 86400);
    f.pass();
    QVERIFY(!f.engine->backfilling());
    expectAgreement(p, u"bob"_qs, f, {u"Sent"_qs, u"Archive"_qs});
}

void tst_SyncDovecot::loadOlderPagesBackwards_data()
{
    bothInstances();
}

void tst_SyncDovecot::loadOlderPagesBackwards()
{
    QFETCH(bool, reducedInstance);
    DovecotPeer &p = peer(reducedInstance);
    p.doveadm({u"mailbox"_qs, u"create"_qs, u"-u"_qs, u"carol"_qs, u"Older"_qs});
    seed(p, u"carol"_qs, u"Older"_qs, 70, 71, Timestamp::now() - 86400);
    const Truth server = truth(p, u"carol"_qs, u"Older"_qs);
    QCOMPARE(server.size(), size_t(70));
    Fixture f(p, u"carol"_qs);
    f.pass();
    QVERIFY(f.stored(u"Older"_qs).empty());

    // Each load takes the next page below the oldest UID held, newest first.
    for (const size_t held : {size_t(30), size_t(60), size_t(70), size_t(70)}) {
        TestSupport::run(f.engine->loadOlder(u"Older"_qs, 30));
        Truth expected;
        for (auto it = server.crbegin(); it != server.crend() && expected.size() < held; ++it)
            expected.insert(*it);
        QCOMPARE(f.stored(u"Older"_qs), expected);
    }
    // A folder the account does not have loads nothing and does not fail.
    TestSupport::run(f.engine->loadOlder(u"Nowhere"_qs, 30));
}
