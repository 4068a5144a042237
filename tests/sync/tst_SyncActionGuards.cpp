#include "IMAPClient.h"
#include "MailError.h"
#include "MailStore.h"
#include "ScriptedAccount.h"
#include "ScriptedPeer.h"
#include "SyncEngine.h"

#include <QTest>

#include <memory>

namespace {

const QString greeting = u"S: * PREAUTH [CAPABILITY IMAP4rev1 MOVE UIDPLUS] hi"_qs;
const QStringList capability{u"C: P0001 CAPABILITY"_qs, u"S: * CAPABILITY IMAP4rev1 MOVE UIDPLUS"_qs,
                             u"S: P0001 OK"_qs};

// The rows of a SELECT answered with `uidValidity`.
QStringList selectRows(const QString &tag, const QString &folder, int uidValidity)
{
    return {u"C: "_qs + tag + u" SELECT \""_qs + folder + u'"', u"S: * 3 EXISTS"_qs,
            u"S: * OK [UIDVALIDITY %1] v"_qs.arg(uidValidity), u"S: "_qs + tag + u" OK [READ-WRITE] done"_qs};
}

// Hands out one secret per allowance and refuses the rest, so only the connections a test means to
// open reach its scripted server.
QCoro::Task<QString> secretIfAllowed(std::shared_ptr<int> allowed)
{
    if (*allowed <= 0)
        throw MailError::auth(u"not now"_qs);
    --*allowed;
    co_return u"pw"_qs;
}

SyncEngine::SecretSource allowing(std::shared_ptr<int> allowed)
{
    return [allowed](Account, bool) { return secretIfAllowed(allowed); };
}

// INBOX (UIDVALIDITY 7) and Archive (9) of the account, and message 3 of INBOX with `messageID`; gives
// the message's id.
QString addMessage(MailStore &store, const QString &messageID)
{
    Folder inbox;
    inbox.accountID = u"acc"_qs;
    inbox.rawPath = inbox.path = u"INBOX"_qs;
    inbox.role = FolderRole::inbox;
    inbox.uidValidity = 7;
    Folder archive = inbox;
    archive.rawPath = archive.path = u"Archive"_qs;
    archive.role = FolderRole::archive;
    archive.uidValidity = 9;
    store.accountDirectory().setFolderList(u"acc"_qs, {inbox, archive});
    MessageSummary message;
    message.id = u"acc\u0001INBOX\u00013"_qs;
    message.accountID = u"acc"_qs;
    message.folderRawPath = u"INBOX"_qs;
    message.uid = 3;
    message.messageID = messageID;
    store.setMessage(message);
    return message.id;
}

} // namespace

using Action = std::function<void(SyncEngine &)>;
Q_DECLARE_METATYPE(Action)

// Server actions against a scripted server: UIDs of an earlier incarnation of their folder are never
// acted on, and an undo asked of a new engine waits for the move its predecessor still runs.
class tst_SyncActionGuards : public QObject {
    Q_OBJECT
private slots:
    void recreatedFolderGetsNothing_data();
    void recreatedFolderGetsNothing();
    void recreatedFolderRollsBackAlone();
    void undoAfterReconnectFollowsMove();
    void undoWithoutNamedUIDsLeavesOlderCopies();
    void copiedUIDs_data();
    void copiedUIDs();
};

void tst_SyncActionGuards::recreatedFolderGetsNothing_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("toast");
    const AccountEngine::UIDMap stale{{u"INBOX"_qs, {{3}, 7}}};
    QTest::newRow("mark") << Action([stale](SyncEngine &e) { e.setFlags(stale, u"\\Seen"_qs, true); })
                          << u"Couldn't mark the mail: "_qs;
    QTest::newRow("move") << Action([stale](SyncEngine &e) { e.move(stale, u"Archive"_qs, {}); })
                          << u"Couldn't move the mail: "_qs;
    QTest::newRow("delete forever") << Action([stale](SyncEngine &e) { e.deleteForever(stale); })
                                    << u"Couldn't delete the mail: "_qs;
    auto receipt = std::make_shared<AccountEngine::MoveReceipt>();
    receipt->uidValidity = 7;
    receipt->created.insert(u"Archive"_qs, {3});
    QTest::newRow("undo of a move")
        << Action([receipt](SyncEngine &e) { e.moveBack(receipt, {u"a@x.test"_qs}, u"INBOX"_qs, u"Archive"_qs); })
        << u"Couldn't undo: "_qs;
}

// The folder was recreated since the UIDs were read (SELECT gives another UIDVALIDITY): nothing is
// sent after the SELECT, not even a second try, and the action's failure toast tells why.
void tst_SyncActionGuards::recreatedFolderGetsNothing()
{
    QFETCH(Action, action);
    QFETCH(QString, toast);
    ScriptedPeer peer(QStringList{greeting} + capability + selectRows(u"P0002"_qs, u"INBOX"_qs, 8)
                      + QStringList{u"C: P0003 LOGOUT"_qs, u"S: * BYE"_qs, u"S: P0003 OK"_qs});
    ScriptedAccount fixture(peer.port());
    MailStore &store = fixture.store;
    store.setEngineFactory([](const QString &id, MailStore &s) -> std::shared_ptr<AccountEngine> {
        return std::make_shared<SyncEngine>(id, s, allowing(std::make_shared<int>(1)));
    });
    auto engine = std::static_pointer_cast<SyncEngine>(store.engineRoster().engine(u"acc"_qs));

    action(*engine);
    QTRY_VERIFY(engine->actionsIdle());
    QVERIFY(store.toast());
    QCOMPARE(store.toast()->message, toast + SyncEngine::staleFolder().errorDescription());
    // Only the LOGOUT of the engine's end follows.
    QVERIFY2(peer.failures.isEmpty(), qPrintable(peer.failures.join(u'\n')));
    engine->stop();
    QTRY_VERIFY2(peer.done(), qPrintable(peer.received.join(u'\n') + u"\n"_qs + peer.failures.join(u'\n')));
    QTRY_VERIFY(!engine->closing());
    QVERIFY2(peer.failures.isEmpty(), qPrintable(peer.failures.join(u'\n')));
}

// A move from two folders, one of them recreated since: the server moves the other folder's message, and
// only the recreated folder's message goes back to where it was; the moved one stays in the archive.
void tst_SyncActionGuards::recreatedFolderRollsBackAlone()
{
    QStringList rows = QStringList{greeting} + capability + selectRows(u"P0002"_qs, u"INBOX"_qs, 7);
    rows += {u"C: P0003 UID MOVE 3 \"Archive\""_qs, u"S: * OK [COPYUID 9 3 12] moved"_qs, u"S: * 3 EXPUNGE"_qs,
             u"S: P0003 OK done"_qs};
    rows += selectRows(u"P0004"_qs, u"Projects"_qs, 6);
    rows += {u"C: P0005 LOGOUT"_qs, u"S: * BYE"_qs, u"S: P0005 OK"_qs};
    ScriptedPeer peer(rows);
    ScriptedAccount fixture(peer.port());
    MailStore &store = fixture.store;
    const QString inInbox = addMessage(store, u"one@x.test"_qs);
    QList<Folder> folders = store.folders().value(u"acc"_qs);
    Folder projects = folders.first();
    projects.rawPath = projects.path = u"Projects"_qs;
    projects.role = FolderRole::other;
    projects.uidValidity = 5;
    folders.append(projects);
    store.accountDirectory().setFolderList(u"acc"_qs, folders);
    MessageSummary other = store.messages().value(inInbox);
    other.id = u"acc\u0001Projects\u00014"_qs;
    other.folderRawPath = u"Projects"_qs;
    other.uid = 4;
    other.messageID = u"two@x.test"_qs;
    store.setMessage(other);
    store.setEngineFactory([](const QString &id, MailStore &s) -> std::shared_ptr<AccountEngine> {
        return std::make_shared<SyncEngine>(id, s, allowing(std::make_shared<int>(1)));
    });
    const auto engine = std::static_pointer_cast<SyncEngine>(store.engineRoster().engine(u"acc"_qs));

    store.move(QList<QString>{inInbox, other.id}, FolderRole::archive, u"Archived"_qs);
    QTRY_VERIFY(engine->actionsIdle());
    QCOMPARE(store.toast()->message, u"Couldn't move the mail: "_qs + SyncEngine::staleFolder().errorDescription());
    QVERIFY(!store.messages().contains(inInbox));
    QCOMPARE(store.messages().value(other.id), other);
    QStringList archived;
    for (const MessageSummary &m : store.messages())
        if (m.folderRawPath == u"Archive")
            archived.append(m.messageID);
    QCOMPARE(archived, QStringList{u"one@x.test"_qs});
    engine->stop();
    QTRY_VERIFY2(peer.done(), qPrintable(peer.received.join(u'\n') + u"\n"_qs + peer.failures.join(u'\n')));
    QVERIFY2(peer.failures.isEmpty(), qPrintable(peer.failures.join(u'\n')));
    QTRY_VERIFY(!engine->closing());
}

// A server that names no new UIDs (no UIDPLUS): the move notes the destination's UIDNEXT first, and
// the undo takes back only the copies with that Message-ID from there on, not the older one.
void tst_SyncActionGuards::undoWithoutNamedUIDsLeavesOlderCopies()
{
    QStringList rows{u"S: * PREAUTH [CAPABILITY IMAP4rev1] hi"_qs, u"C: P0001 CAPABILITY"_qs,
                     u"S: * CAPABILITY IMAP4rev1"_qs, u"S: P0001 OK"_qs};
    rows += selectRows(u"P0002"_qs, u"INBOX"_qs, 7);
    rows += {u"C: P0003 STATUS \"Archive\" (MESSAGES UIDNEXT UIDVALIDITY)"_qs,
             u"S: * STATUS Archive (MESSAGES 1 UIDNEXT 10 UIDVALIDITY 9)"_qs, u"S: P0003 OK"_qs,
             u"C: P0004 UID COPY 3 \"Archive\""_qs, u"S: P0004 OK done"_qs,
             u"C: P0005 UID STORE 3 +FLAGS.SILENT (\\Deleted)"_qs, u"S: P0005 OK"_qs,
             u"C: P0006 UID SEARCH DELETED"_qs, u"S: * SEARCH 3"_qs, u"S: P0006 OK"_qs,
             u"C: P0007 EXPUNGE"_qs, u"S: * 3 EXPUNGE"_qs, u"S: P0007 OK"_qs};
    rows += selectRows(u"P0008"_qs, u"Archive"_qs, 9);
    rows += {u"C: P0009 UID SEARCH HEADER Message-ID \"<twice@x.test>\""_qs, u"S: * SEARCH 5 12"_qs,
             u"S: P0009 OK"_qs, u"C: P0010 UID COPY 12 \"INBOX\""_qs, u"S: P0010 OK done"_qs,
             u"C: P0011 UID STORE 12 +FLAGS.SILENT (\\Deleted)"_qs, u"S: P0011 OK"_qs,
             u"C: P0012 UID SEARCH DELETED"_qs, u"S: * SEARCH 12"_qs, u"S: P0012 OK"_qs,
             u"C: P0013 EXPUNGE"_qs, u"S: * 2 EXPUNGE"_qs, u"S: P0013 OK"_qs,
             u"C: P0014 LOGOUT"_qs, u"S: * BYE"_qs, u"S: P0014 OK"_qs};
    ScriptedPeer peer(rows);
    ScriptedAccount fixture(peer.port());
    MailStore &store = fixture.store;
    const QString stored = addMessage(store, u"twice@x.test"_qs);
    store.setEngineFactory([](const QString &id, MailStore &s) -> std::shared_ptr<AccountEngine> {
        return std::make_shared<SyncEngine>(id, s, allowing(std::make_shared<int>(1)));
    });

    store.move(QList<QString>{stored}, FolderRole::archive, u"Archived"_qs);
    store.undoLast();
    const auto engine = std::static_pointer_cast<SyncEngine>(store.engineRoster().engine(u"acc"_qs));
    QTRY_VERIFY(engine->actionsIdle());
    // The engine's loops wait on their stop switches and its connections end with LOGOUT, before the
    // store does.
    engine->stop();
    QTRY_VERIFY2(peer.done(), qPrintable(peer.received.join(u'\n') + u"\n"_qs + peer.failures.join(u'\n')));
    QVERIFY2(peer.failures.isEmpty(), qPrintable(peer.failures.join(u'\n')));
    QTRY_VERIFY(!engine->closing());
}

// A wake replaces the engine while its move waits for the server's OK; the user's undo goes to the
// new engine and reaches the server after the move, and takes back the UID the move made.
void tst_SyncActionGuards::undoAfterReconnectFollowsMove()
{
    QStringList rows = QStringList{greeting} + capability + selectRows(u"P0002"_qs, u"INBOX"_qs, 7);
    rows += {u"C: P0003 UID MOVE 3 \"Archive\""_qs, u"W: 300"_qs, u"S: * OK [COPYUID 9 3 12] moved"_qs,
             u"S: * 3 EXPUNGE"_qs, u"S: P0003 OK done"_qs,
             // The replaced engine closes its action connection after its last action.
             u"C: P0004 LOGOUT"_qs, u"S: * BYE"_qs, u"S: P0004 OK"_qs, u"--"_qs, greeting};
    rows += capability + selectRows(u"P0002"_qs, u"Archive"_qs, 9);
    rows += {u"C: P0003 UID MOVE 12 \"INBOX\""_qs, u"S: * OK [COPYUID 7 12 4] moved"_qs, u"S: * 1 EXPUNGE"_qs,
             u"S: P0003 OK done"_qs, u"C: P0004 LOGOUT"_qs, u"S: * BYE"_qs, u"S: P0004 OK"_qs};
    ScriptedPeer peer(rows);
    ScriptedAccount fixture(peer.port());
    MailStore &store = fixture.store;
    const QString stored = addMessage(store, u"undo@x.test"_qs);
    // One secret for the first engine's action connection; the new engine's passes get none.
    auto allowed = std::make_shared<int>(1);
    store.setEngineFactory([allowed](const QString &id, MailStore &s) -> std::shared_ptr<AccountEngine> {
        return std::make_shared<SyncEngine>(id, s, allowing(allowed));
    });

    store.move(QList<QString>{stored}, FolderRole::archive, u"Archived"_qs);
    QTRY_VERIFY(peer.received.contains(u"P0003 UID MOVE 3 \"Archive\""_qs));
    store.reconnect(u"acc"_qs);
    *allowed = 1;
    store.undoLast();
    const auto engine = std::static_pointer_cast<SyncEngine>(store.engineRoster().engine(u"acc"_qs));
    QTRY_VERIFY(engine->actionsIdle());
    // The engine's loops wait on their stop switches and its connections end with LOGOUT, before the
    // store does.
    engine->stop();
    QTRY_VERIFY2(peer.done(), qPrintable(peer.failures.join(u'\n')));
    QVERIFY2(peer.failures.isEmpty(), qPrintable(peer.failures.join(u'\n')));
    const qsizetype moved = peer.received.indexOf(u"P0003 UID MOVE 3 \"Archive\""_qs);
    QVERIFY(moved >= 0);
    QVERIFY(moved < peer.received.indexOf(u"P0002 SELECT \"Archive\""_qs));
    QCOMPARE(store.messages().value(stored).folderRawPath, u"INBOX"_qs);
    QTRY_VERIFY(!engine->closing());
}

void tst_SyncActionGuards::copiedUIDs_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QList<quint32>>("uids");
    QTest::newRow("single") << u"9 3 12"_qs << 1 << true << QList<quint32>{12};
    QTest::newRow("ranges and lists") << u"9 3:5,8 20:22,30"_qs << 4 << true << QList<quint32>{20, 21, 22, 30};
    QTest::newRow("a range written high to low") << u"9 5:3 22:20"_qs << 3 << true << QList<quint32>{20, 21, 22};
    QTest::newRow("must be rejected: more UIDs than sent") << u"9 1:4294967295 1:4294967295"_qs << 3 << false
                                                           << QList<quint32>{};
    QTest::newRow("must be rejected: sets of different sizes") << u"9 3:4 12"_qs << 2 << false << QList<quint32>{};
    QTest::newRow("must be rejected: UID 0") << u"9 3 0"_qs << 1 << false << QList<quint32>{};
    QTest::newRow("must be rejected: UIDVALIDITY 0") << u"0 3 12"_qs << 1 << false << QList<quint32>{};
    QTest::newRow("must be rejected: no destination set") << u"9 3"_qs << 1 << false << QList<quint32>{};
    QTest::newRow("must be rejected: not a number") << u"9 3 x"_qs << 1 << false << QList<quint32>{};
}

void tst_SyncActionGuards::copiedUIDs()
{
    QFETCH(QString, code);
    QFETCH(int, sent);
    QFETCH(bool, named);
    QFETCH(QList<quint32>, uids);
    const std::optional<IMAPClient::CopiedUIDs> copied = IMAPClient::copiedUIDs(code, sent);
    QCOMPARE(bool(copied), named);
    if (copied) {
        QCOMPARE(copied->uidValidity, 9u);
        QCOMPARE(copied->uids, uids);
    }
}

QTEST_GUILESS_MAIN(tst_SyncActionGuards)
#include "tst_SyncActionGuards.moc"
