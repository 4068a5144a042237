#include "DovecotAccount.h"
#include "LineProxy.h"
#include "LoopbackPeers.h"
#include "MailStore.h"
#include "Persistence.h"
#include "RunTask.h"
#include "SyncEngine.h"
#include "TestSupport.h"
#include "Timestamp.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

// A small message whose Message-ID is `id` (none when empty).
QByteArray mail(const QString &id, const QString &subject)
{
    QByteArray m = "From: Ann Lee <ann@example.test>\r\nTo: alice@example.test\r\n";
    m += "Date: Sat, 12 Dec 2026 10:00:00 +0000\r\n";
    if (!id.isEmpty())
        m += "Message-ID: <" + id.toUtf8() + ">\r\n";
    m += "Subject: " + subject.toUtf8() + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
    m += "Hello.\r\n";
    return m;
}

// The account fixture and what the store shows of a folder: UID -> Message-ID.
struct Fixture : DovecotAccount {
    using DovecotAccount::DovecotAccount;
    std::map<quint32, QString> shown(const QString &folder) const
    {
        std::map<quint32, QString> out;
        for (const MessageSummary &m : store.messages())
            if (m.accountID == accountID && m.folderRawPath == folder)
                out[m.uid] = m.messageID;
        return out;
    }
    // The UIDs of each folder with the UIDVALIDITY the store holds for it, as the store hands them over.
    AccountEngine::UIDMap held(const QHash<QString, QList<quint32>> &uids) const
    {
        AccountEngine::UIDMap out;
        for (auto it = uids.cbegin(); it != uids.cend(); ++it) {
            const std::optional<Folder> folder = store.folder(accountID, it.key());
            out.insert(it.key(), {it.value(), folder ? folder->uidValidity : 0});
        }
        return out;
    }
};

} // namespace

// Server actions against a real Dovecot, the server's own view read back with doveadm; the reduced
// instance has neither MOVE nor UIDPLUS, so moves copy, flag and expunge, and appends give no UID.
class tst_SyncActions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void messageIDSearch_data();
    void messageIDSearch();
    void flagsReachServer_data();
    void flagsReachServer();
    void moveAndUndo_data();
    void moveAndUndo();
    void undoRightAfterMoveRunsSecond_data();
    void undoRightAfterMoveRunsSecond();
    void failedMoveRestoresStore();
    void deleteForever_data();
    void deleteForever();
    void leftoverOfMoveWithoutUIDPLUSIsNotShown();
    void appendGivesUID_data();
    void appendGivesUID();
    void storeArchiveThenUndo_data();
    void storeArchiveThenUndo();
    void storeTrashMixedSelection();
    void changesWithServerDown_data();
    void changesWithServerDown();
    void archiveKickedBeforeItsMove_data();
    void archiveKickedBeforeItsMove();
    void storeStarAndMarkAllRead();
    void undoLeavesEarlierCopy_data();
    void undoLeavesEarlierCopy();
    void recreatedTrash_data();
    void recreatedTrash();

private:
    // Deletes and recreates a folder with new messages; the new UIDVALIDITY needs the second to turn.
    void recreate(DovecotPeer &p, const QString &mailbox, const QList<QByteArray> &messages);
    DovecotPeer &peer(bool reducedInstance) { return reducedInstance ? reduced : full; }
    // The server's messages of a folder: UID -> flags (lower case), messages flagged \Deleted left out
    // unless asked for.
    std::map<quint32, QString> serverFlags(DovecotPeer &p, const QString &mailbox, bool withDeleted = false);
    // UID -> Message-ID (without brackets) of the server's messages not flagged \Deleted.
    std::map<quint32, QString> serverIDs(DovecotPeer &p, const QString &mailbox);
    // Saves the messages and gives the UID before the first one: INBOX, unlike the other folders,
    // is not recreated between tests, so its UIDs go on counting.
    quint32 save(DovecotPeer &p, const QString &mailbox, const QList<QByteArray> &messages);

    DovecotPeer full;
    DovecotPeer reduced;
    const QString user = u"alice"_qs;
};

void tst_SyncActions::initTestCase()
{
    WRENFIELD_REQUIRE_PEER(full.start(false));
    WRENFIELD_REQUIRE_PEER(reduced.start(true));
}

void tst_SyncActions::cleanupTestCase()
{
    full.stop();
    reduced.stop();
}

// Each test starts from empty folders of its own. One doveadm call per step and server takes every
// folder (doveadm goes on past a folder that is missing), and both servers share the one wait.
void tst_SyncActions::init()
{
    const QStringList folders{u"Archive"_qs, u"Drafts"_qs, u"Trash"_qs, u"Sent"_qs, u"Junk"_qs};
    for (DovecotPeer *p : {&full, &reduced}) {
        p->doveadm({u"kick"_qs, user});
        p->doveadm(QStringList{u"mailbox"_qs, u"delete"_qs, u"-u"_qs, user} + folders);
        p->doveadm({u"expunge"_qs, u"-u"_qs, user, u"mailbox"_qs, u"INBOX"_qs, u"all"_qs});
    }
    // Recreated mailboxes reuse UIDs only with another UIDVALIDITY, a time stamp in seconds.
    QTest::qWait(1100);
    for (DovecotPeer *p : {&full, &reduced})
        QCOMPARE(p->doveadm(QStringList{u"mailbox"_qs, u"create"_qs, u"-u"_qs, user} + folders), 0);
}

std::map<quint32, QString> tst_SyncActions::serverFlags(DovecotPeer &p, const QString &mailbox, bool withDeleted)
{
    QByteArray out;
    p.doveadm({u"-f"_qs, u"tab"_qs, u"fetch"_qs, u"-u"_qs, user, u"uid flags"_qs, u"mailbox"_qs, mailbox}, {}, &out);
    std::map<quint32, QString> t;
    const QList<QByteArray> lines = out.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split('\t');
        if (cells.size() < 2 || cells[0].isEmpty())
            continue;
        const QString flags = QString::fromUtf8(cells[1]).toLower();
        if (!withDeleted && flags.contains(u"\\deleted"))
            continue;
        t[cells[0].toUInt()] = flags;
    }
    return t;
}

std::map<quint32, QString> tst_SyncActions::serverIDs(DovecotPeer &p, const QString &mailbox)
{
    std::map<quint32, QString> t;
    for (const auto &[uid, flags] : serverFlags(p, mailbox)) {
        QByteArray out;
        p.doveadm({u"-f"_qs, u"tab"_qs, u"fetch"_qs, u"-u"_qs, user, u"hdr.message-id"_qs, u"mailbox"_qs, mailbox,
                   u"uid"_qs, QString::number(uid)},
                  {}, &out);
        const QList<QByteArray> lines = out.split('\n');
        QString id = lines.size() > 1 ? QString::fromUtf8(lines[1]).trimmed() : QString();
        t[uid] = id.remove(u'<').remove(u'>');
    }
    return t;
}

quint32 tst_SyncActions::save(DovecotPeer &p, const QString &mailbox, const QList<QByteArray> &messages)
{
    const std::map<quint32, QString> before = serverFlags(p, mailbox, true);
    for (const QByteArray &m : messages)
        p.doveadm({u"save"_qs, u"-u"_qs, user, u"-m"_qs, mailbox}, m);
    const std::map<quint32, QString> after = serverFlags(p, mailbox, true);
    return after.empty() ? 0 : after.rbegin()->first - quint32(messages.size());
}

void tst_SyncActions::messageIDSearch_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("literal");
    QTest::newRow("plain") << u"a.1@x.test"_qs << u"HEADER Message-ID \"<a.1@x.test>\""_qs << QByteArray();
    QTest::newRow("quote and backslash escaped")
        << u"a\"b\\c@x.test"_qs << u"HEADER Message-ID \"<a\\\"b\\\\c@x.test>\""_qs << QByteArray();
    QTest::newRow("8-bit: literal in UTF-8") << u"café@x.test"_qs << u"CHARSET UTF-8 HEADER Message-ID "_qs
                                             << QByteArray("<caf\xc3\xa9@x.test>");
    QTest::newRow("line break: literal, never on the line")
        << u"a\r\nUID EXPUNGE 1:*@x"_qs << u"CHARSET UTF-8 HEADER Message-ID "_qs << QByteArray("<a\r\nUID EXPUNGE 1:*@x>");
    QTest::newRow("tab: literal") << u"a\tb"_qs << u"CHARSET UTF-8 HEADER Message-ID "_qs << QByteArray("<a\tb>");
    QTest::newRow("empty: no search") << QString() << QString() << QByteArray();
}

void tst_SyncActions::messageIDSearch()
{
    QFETCH(QString, id);
    QFETCH(QString, text);
    QFETCH(QByteArray, literal);
    const QList<CommandPart> parts = SyncEngine::messageIDSearch(id);
    if (text.isEmpty()) {
        QVERIFY(parts.isEmpty());
        return;
    }
    QCOMPARE(parts.first().textValue, text);
    QCOMPARE(parts.size(), literal.isEmpty() ? 1 : 2);
    if (!literal.isEmpty())
        QCOMPARE(parts[1].bytes, literal);
}

void tst_SyncActions::flagsReachServer_data()
{
    bothInstances();
}

void tst_SyncActions::flagsReachServer()
{
    QFETCH(bool, reducedInstance);
    DovecotPeer &p = peer(reducedInstance);
    QList<QByteArray> messages;
    for (int i = 1; i <= 10; ++i)
        messages.append(mail(u"flags.%1@x.test"_qs.arg(i), u"flags %1"_qs.arg(i)));
    const quint32 b = save(p, u"INBOX"_qs, messages);
    Fixture f(p, user);
    f.pass();

    f.engine->setFlags(f.held({{u"INBOX"_qs, {b + 7, b + 3, b + 4, b + 5}}}), u"\\Seen"_qs, true);
    f.engine->setFlags(f.held({{u"INBOX"_qs, {b + 9, b + 8, b + 8, b + 10, b + 2}}, {u"Archive"_qs, {}}}), u"\\Flagged"_qs,
                       true);
    f.engine->setFlags(f.held({{u"INBOX"_qs, {b + 4}}}), u"\\Seen"_qs, false);
    f.engine->setFlags(f.held({{u"INBOX"_qs, {b + 9}}}), u"\\Flagged"_qs, false);
    f.settle();

    const std::map<quint32, QString> server = serverFlags(p, u"INBOX"_qs);
    QCOMPARE(server.size(), size_t(10));
    for (const auto &[uid, flags] : server) {
        QCOMPARE(flags.contains(u"\\seen"), uid == b + 3 || uid == b + 5 || uid == b + 7);
        QCOMPARE(flags.contains(u"\\flagged"), uid == b + 2 || uid == b + 8 || uid == b + 10);
    }
    QVERIFY(!f.store.toast());
    if (reducedInstance && b == 0) {
        // One command per folder, the set compact.
        const QByteArray sent = p.rawlogIn(user);
        QVERIFY2(sent.contains("UID STORE 3:5,7 +FLAGS.SILENT (\\Seen)"), sent.constData());
        QVERIFY(sent.contains("UID STORE 2,8:10 +FLAGS.SILENT (\\Flagged)"));
    }
    // A pass after the actions agrees with the server.
    f.pass();
    for (const auto &[uid, flags] : server) {
        const MessageSummary m = f.store.messages().value(f.id(u"INBOX"_qs, uid));
        QCOMPARE(m.seen, flags.contains(u"\\seen"));
        QCOMPARE(m.flagged, flags.contains(u"\\flagged"));
    }
}

void tst_SyncActions::moveAndUndo_data()
{
    QTest::addColumn<bool>("reducedInstance");
    QTest::newRow("full: UID MOVE") << false;
    QTest::newRow("reduced: COPY, \\Deleted, EXPUNGE") << true;
}

// A move takes the messages to Archive, calls back once and passes the destination; the undo brings
// back the UIDs the server named for them (the reduced instance names them in COPY's answer too,
// though it does not announce UIDPLUS), a message without Message-ID included.
void tst_SyncActions::moveAndUndo()
{
    QFETCH(bool, reducedInstance);
    DovecotPeer &p = peer(reducedInstance);
    const quint32 b = save(p, u"INBOX"_qs,
         {mail(u"move.1@x.test"_qs, u"one"_qs), mail(u"move.2@x.test"_qs, u"two"_qs),
          mail(u"café.3@x.test"_qs, u"three"_qs), mail(QString(), u"four without id"_qs),
          mail(u"move.5@x.test"_qs, u"five"_qs)});
    Fixture f(p, user);
    f.pass();
    const int passes = f.engine->passesRun();

    int called = 0;
    const auto receipt = std::make_shared<AccountEngine::MoveReceipt>();
    f.engine->move(f.held({{u"INBOX"_qs, {b + 1, b + 3, b + 4}}, {u"Archive"_qs, {99}}}), u"Archive"_qs,
                   {{}, {}, receipt}, [&] { ++called; });
    f.settle();
    QCOMPARE(called, 1);
    QVERIFY(f.engine->passesRun() > passes);
    QCOMPARE(serverFlags(p, u"INBOX"_qs).size(), size_t(2));
    std::map<quint32, QString> archived = serverIDs(p, u"Archive"_qs);
    QCOMPARE(archived.size(), size_t(3));
    QStringList ids;
    for (const auto &[uid, id] : archived)
        ids.append(id);
    QCOMPARE(ids, (QStringList{u"move.1@x.test"_qs, u"café.3@x.test"_qs, QString()}));
    // The pass after the move took the destination in.
    QCOMPARE(f.shown(u"Archive"_qs), archived);

    f.engine->moveBack(receipt, ids, u"Archive"_qs, u"INBOX"_qs);
    f.settle();
    const std::map<quint32, QString> back = serverIDs(p, u"INBOX"_qs);
    QStringList backIDs;
    for (const auto &[uid, id] : back)
        backIDs.append(id);
    backIDs.sort();
    QCOMPARE(backIDs, (QStringList{QString(), u"café.3@x.test"_qs, u"move.1@x.test"_qs, u"move.2@x.test"_qs,
                                   u"move.5@x.test"_qs}));
    QCOMPARE(serverIDs(p, u"Archive"_qs).size(), size_t(0));
    QVERIFY(!f.store.toast());
    if (reducedInstance) {
        const QByteArray sent = p.rawlogIn(user);
        QVERIFY(!sent.contains("Message-ID \"<>\""));
        // The entry already in the destination got no command.
        QVERIFY(!sent.contains("UID COPY 99 "));
    }
    // The undo's pass took both folders in.
    f.pass();
    QCOMPARE(f.shown(u"INBOX"_qs), back);
    QCOMPARE(f.shown(u"Archive"_qs), serverIDs(p, u"Archive"_qs));
}

void tst_SyncActions::undoRightAfterMoveRunsSecond_data()
{
    bothInstances();
}

// An undo asked while its move is still on its way reaches the server after it, so the messages
// end where they started; a body download asked meanwhile waits its turn too.
void tst_SyncActions::undoRightAfterMoveRunsSecond()
{
    QFETCH(bool, reducedInstance);
    DovecotPeer &p = peer(reducedInstance);
    QList<QByteArray> messages;
    for (int i = 1; i <= 6; ++i)
        messages.append(mail(u"order.%1@x.test"_qs.arg(i), u"order %1"_qs.arg(i)));
    const quint32 b = save(p, u"INBOX"_qs, messages);
    Fixture f(p, user);
    f.pass();

    const auto receipt = std::make_shared<AccountEngine::MoveReceipt>();
    f.engine->move(f.held({{u"INBOX"_qs, {b + 2, b + 3, b + 4, b + 5}}}), u"Trash"_qs, {{}, {}, receipt});
    f.engine->moveBack(receipt, {u"order.2@x.test"_qs, u"order.3@x.test"_qs, u"order.4@x.test"_qs, u"order.5@x.test"_qs},
                       u"Trash"_qs, u"INBOX"_qs);
    f.engine->setFlags(f.held({{u"INBOX"_qs, {b + 1}}}), u"\\Flagged"_qs, true);
    QVERIFY(!f.engine->actionsIdle());
    const MessageSummary first = f.store.messages().value(f.id(u"INBOX"_qs, b + 1));
    QCOMPARE(first.uid, b + 1);
    const AccountEngine::Download body = TestSupport::run(f.engine->fetchBody(first));
    QVERIFY(body.raw.contains("order.1@x.test"));
    // Everything asked before the download had reached the server when it ended.
    QVERIFY(serverFlags(p, u"INBOX"_qs).at(b + 1).contains(u"\\flagged"));
    f.settle();
    QCOMPARE(serverFlags(p, u"Trash"_qs).size(), size_t(0));
    QCOMPARE(serverIDs(p, u"INBOX"_qs).size(), size_t(6));
    QVERIFY(!f.store.toast());
}

// A move the server refuses twice: one toast and one activity entry with the server's reason, the
// store gets its records back and loses the placeholder, and the server keeps the messages.
void tst_SyncActions::failedMoveRestoresStore()
{
    const quint32 b
        = save(full, u"INBOX"_qs, {mail(u"fail.1@x.test"_qs, u"one"_qs), mail(u"fail.2@x.test"_qs, u"two"_qs)});
    Fixture f(full, user);
    f.pass();
    const MessageSummary original = f.store.messages().value(f.id(u"INBOX"_qs, b + 2));
    QVERIFY(!original.id.isEmpty());

    // What the store does at once for a move: the record leaves, a local copy waits in the destination.
    MessageSummary placeholder = original;
    placeholder.id = u"pending-1"_qs;
    placeholder.uid = 0;
    placeholder.folderRawPath = u"Nowhere"_qs;
    MessageTable messages = f.store.messages();
    messages.remove(original.id);
    messages.insert(placeholder.id, placeholder);
    f.store.setMessages(messages);
    f.store.localState().setPendingIDs({placeholder.id});
    const int entries = int(f.store.activity().size());

    int called = 0;
    f.engine->move(f.held({{u"INBOX"_qs, {b + 2}}}), u"Nowhere"_qs, {{original}, {placeholder.id}}, [&] { ++called; });
    f.settle();
    QCOMPARE(called, 0);
    QVERIFY(f.store.toast());
    QVERIFY2(f.store.toast()->message.startsWith(u"Couldn't move the mail: "), qPrintable(f.store.toast()->message));
    QCOMPARE(f.store.toast()->icon, std::optional<QString>(u"alert-circle"_qs));
    QCOMPARE(f.store.activity().size(), entries + 1);
    QCOMPARE(f.store.activity().first().title, u"Couldn't move the mail"_qs);
    QCOMPARE(f.store.activity().first().kind, ActivityItem::Kind::error);
    QCOMPARE(f.store.messages().value(original.id), original);
    QVERIFY(!f.store.messages().contains(placeholder.id));
    QVERIFY(f.store.localState().pendingIDs().isEmpty());
    QCOMPARE(serverFlags(full, u"INBOX"_qs).size(), size_t(2));
}

void tst_SyncActions::deleteForever_data()
{
    QTest::addColumn<bool>("reducedInstance");
    QTest::addColumn<bool>("othersDeleted"); // another client flagged message 5 \Deleted
    QTest::newRow("full: UID EXPUNGE") << false << false;
    QTest::newRow("reduced: EXPUNGE") << true << false;
    QTest::newRow("full: another client's \\Deleted message stays") << false << true;
    QTest::newRow("reduced: another client's \\Deleted message survives, ours stay flagged") << true << true;
}

void tst_SyncActions::deleteForever()
{
    QFETCH(bool, reducedInstance);
    QFETCH(bool, othersDeleted);
    DovecotPeer &p = peer(reducedInstance);
    QList<QByteArray> messages;
    for (int i = 1; i <= 5; ++i)
        messages.append(mail(u"del.%1@x.test"_qs.arg(i), u"del %1"_qs.arg(i)));
    save(p, u"Trash"_qs, messages);
    if (othersDeleted)
        QCOMPARE(p.doveadm({u"flags"_qs, u"add"_qs, u"-u"_qs, user, u"\\Deleted"_qs, u"mailbox"_qs, u"Trash"_qs,
                            u"uid"_qs, u"5"_qs}),
                 0);
    Fixture f(p, user);
    f.pass();
    f.engine->deleteForever(f.held({{u"Trash"_qs, {2, 3}}, {u"INBOX"_qs, {}}}));
    f.settle();
    const std::map<quint32, QString> visible = serverFlags(p, u"Trash"_qs);
    QList<quint32> uids;
    for (const auto &[uid, flags] : visible)
        uids.append(uid);
    QCOMPARE(uids, othersDeleted ? QList<quint32>({1, 4}) : QList<quint32>({1, 4, 5}));
    const std::map<quint32, QString> all = serverFlags(p, u"Trash"_qs, true);
    if (othersDeleted)
        QVERIFY(all.count(5));
    else
        QCOMPARE(all.size(), size_t(3));
    QVERIFY(!f.store.toast());
    f.pass();
    QCOMPARE(f.shown(u"Trash"_qs).size(), visible.size());
}

// Without UIDPLUS a plain EXPUNGE would also remove what another client flagged \Deleted, so the
// transport leaves our messages flagged instead: they must neither come back nor show.
void tst_SyncActions::leftoverOfMoveWithoutUIDPLUSIsNotShown()
{
    QList<QByteArray> messages;
    for (int i = 1; i <= 4; ++i)
        messages.append(mail(u"left.%1@x.test"_qs.arg(i), u"left %1"_qs.arg(i)));
    const quint32 b = save(reduced, u"INBOX"_qs, messages);
    Fixture f(reduced, user);
    f.pass();
    QCOMPARE(reduced.doveadm({u"flags"_qs, u"add"_qs, u"-u"_qs, user, u"\\Deleted"_qs, u"mailbox"_qs, u"INBOX"_qs,
                              u"uid"_qs, QString::number(b + 4)}),
             0);
    f.engine->move(f.held({{u"INBOX"_qs, {b + 1, b + 2}}}), u"Archive"_qs, {});
    f.settle();
    const std::map<quint32, QString> inbox = serverFlags(reduced, u"INBOX"_qs, true);
    // Still on the server, flagged: the other client's message 4 was not expunged behind its back.
    QVERIFY(inbox.count(b + 1) && inbox.at(b + 1).contains(u"\\deleted"));
    QVERIFY(inbox.count(b + 4));
    f.pass();
    QCOMPARE(f.shown(u"INBOX"_qs), (std::map<quint32, QString>{{b + 3, u"left.3@x.test"_qs}}));
    QCOMPARE(f.shown(u"Archive"_qs).size(), size_t(2));

    // A new engine on the same store, whose first flag fetch asks for all flags, does not bring them back.
    f.store.reconnect(f.accountID);
    f.engine = std::static_pointer_cast<SyncEngine>(f.store.engineRoster().engine(f.accountID));
    f.engine->stop();
    f.pass();
    QCOMPARE(f.shown(u"INBOX"_qs), (std::map<quint32, QString>{{b + 3, u"left.3@x.test"_qs}}));
}

void tst_SyncActions::appendGivesUID_data()
{
    QTest::addColumn<bool>("reducedInstance");
    QTest::newRow("full: APPENDUID") << false;
    QTest::newRow("reduced: found by Message-ID") << true;
}

void tst_SyncActions::appendGivesUID()
{
    QFETCH(bool, reducedInstance);
    DovecotPeer &p = peer(reducedInstance);
    save(p, u"Drafts"_qs, {mail(u"other@x.test"_qs, u"older draft"_qs)});
    Fixture f(p, user);
    f.pass();
    const std::optional<quint32> uid = TestSupport::run(
        f.engine->append(u"Drafts"_qs, mail(u"draft.1@x.test"_qs, u"draft"_qs), {u"\\Draft"_qs, u"\\Seen"_qs}));
    QVERIFY(uid);
    const std::map<quint32, QString> server = serverIDs(p, u"Drafts"_qs);
    QCOMPARE(server.at(*uid), u"draft.1@x.test"_qs);
    QVERIFY(serverFlags(p, u"Drafts"_qs).at(*uid).contains(u"\\draft"));

    // A refused APPEND is thrown unchanged, without a toast.
    bool thrown = false;
    try {
        TestSupport::run(f.engine->append(u"Nowhere"_qs, mail(u"x@x.test"_qs, u"x"_qs), {}));
    } catch (const MailError &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(!f.store.toast());
}

void tst_SyncActions::storeArchiveThenUndo_data()
{
    QTest::addColumn<bool>("archivedFirst");
    QTest::newRow("undo right after Archive, before the move reached the server") << false;
    // The inbox's message count then balances exactly: the restored record's old UID is gone, a
    // copy with a new one came.
    QTest::newRow("undo once the archive and its pass are done") << true;
}

// The store's actions through the real engine: the undone archive leaves the message in the inbox on
// the server, and the undo's own pass leaves the store showing it once, under its new UID.
void tst_SyncActions::storeArchiveThenUndo()
{
    QFETCH(bool, archivedFirst);
    const quint32 b = save(full, u"INBOX"_qs, {mail(u"undo.1@x.test"_qs, u"one"_qs), mail(u"undo.2@x.test"_qs, u"two"_qs)});
    Fixture f(full, user);
    f.pass();
    f.store.open(f.id(u"INBOX"_qs, b + 1));
    f.store.move(std::nullopt, FolderRole::archive, u"Archived"_qs);
    QCOMPARE(f.store.toast()->message, u"Archived 1 message"_qs);
    if (archivedFirst) {
        f.settle();
        QCOMPARE(serverIDs(full, u"Archive"_qs).size(), size_t(1));
    }
    f.store.undoLast();
    QCOMPARE(f.store.toast()->message, u"Undid Archived"_qs);
    f.settle();
    QCOMPARE(serverIDs(full, u"Archive"_qs).size(), size_t(0));
    QStringList inbox;
    for (const auto &[uid, id] : serverIDs(full, u"INBOX"_qs))
        inbox.append(id);
    inbox.sort();
    QCOMPARE(inbox, (QStringList{u"undo.1@x.test"_qs, u"undo.2@x.test"_qs}));
    QCOMPARE(f.shown(u"INBOX"_qs), serverIDs(full, u"INBOX"_qs));
    f.pass();
    QCOMPARE(f.shown(u"INBOX"_qs).size(), size_t(2));
    QVERIFY(f.shown(u"Archive"_qs).empty());
    QVERIFY(f.store.localState().pendingIDs().isEmpty() || std::none_of(f.store.localState().pendingIDs().cbegin(),
                                                                f.store.localState().pendingIDs().cend(),
                                                                [&](const QString &id) { return f.store.messages().contains(id); }));
}

// Trash judges each message by its own folder: only what already lay in Trash goes for good.
void tst_SyncActions::storeTrashMixedSelection()
{
    const quint32 t = save(full, u"Trash"_qs, {mail(u"old.1@x.test"_qs, u"old"_qs)});
    const quint32 b = save(full, u"INBOX"_qs, {mail(u"new.1@x.test"_qs, u"new"_qs), mail(u"new.2@x.test"_qs, u"kept"_qs)});
    Fixture f(full, user);
    f.pass();
    f.store.trash(QList<QString>{f.id(u"Trash"_qs, t + 1), f.id(u"INBOX"_qs, b + 1)});
    f.settle();
    QCOMPARE(serverFlags(full, u"Trash"_qs, true).size(), size_t(1));
    QCOMPARE(serverIDs(full, u"Trash"_qs).begin()->second, u"new.1@x.test"_qs);
    QCOMPARE(serverIDs(full, u"INBOX"_qs).begin()->second, u"new.2@x.test"_qs);
    QCOMPARE(serverIDs(full, u"INBOX"_qs).size(), size_t(1));
    f.pass();
    QCOMPARE(f.shown(u"Trash"_qs), serverIDs(full, u"Trash"_qs));
}

void tst_SyncActions::changesWithServerDown_data()
{
    QTest::addColumn<bool>("restart");
    QTest::addColumn<bool>("goneMeanwhile");
    QTest::newRow("server back, then a pass") << false << false;
    QTest::newRow("the store restarted first") << true << false;
    QTest::newRow("the starred message expunged elsewhere meanwhile") << false << true;
}

// The server out of reach for a star, a read mark and an archive: they stay on screen; when the server is back the next pass sends them in order, also from a store started anew.
// A change whose message went meanwhile is dropped with a line in the activity log.
void tst_SyncActions::changesWithServerDown()
{
    QFETCH(bool, restart);
    QFETCH(bool, goneMeanwhile);
    const quint32 b = save(full, u"INBOX"_qs,
                           {mail(u"down.1@x.test"_qs, u"one"_qs), mail(u"down.2@x.test"_qs, u"two"_qs),
                            mail(u"down.3@x.test"_qs, u"three"_qs)});
    Fixture f(full, user);
    f.connectTo(full.imapPort);
    f.pass();
    const QString starred = f.id(u"INBOX"_qs, b + 1);
    const QString read = f.id(u"INBOX"_qs, b + 2);
    const QString archived = f.id(u"INBOX"_qs, b + 3);
    QStringList failures;
    connect(&f.store, &MailStore::changed, this, [&](MailStore::Property property) {
        if (property == MailStore::Property::toast && f.store.toast()
            && f.store.toast()->message.startsWith(u"Couldn't"))
            failures.append(f.store.toast()->message);
    });
    // The server out of reach: nothing listens where the account connects.
    quint16 unreachable = 0;
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        unreachable = closed.serverPort();
    }
    f.connectTo(unreachable);
    f.store.organiser().setFlagged({starred}, true, true);
    f.store.organiser().setSeen({read}, true, true);
    f.store.move(QList<QString>{archived}, FolderRole::archive, u"Archived"_qs);
    f.settle();
    f.connectTo(full.imapPort);
    // One toast names the first change; the others wait behind it without a word.
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().startsWith(u"Couldn't mark the mail: "), qPrintable(failures.first()));
    QVERIFY(f.store.messages().value(starred).flagged);
    QVERIFY(f.store.messages().value(read).seen);
    QVERIFY(!f.store.messages().contains(archived));
    QCOMPARE(f.store.engineRoster().pending().size(), 3);
    if (goneMeanwhile)
        QCOMPARE(full.doveadm({u"expunge"_qs, u"-u"_qs, user, u"mailbox"_qs, u"INBOX"_qs, u"uid"_qs,
                               QString::number(b + 1)}),
                 0);

    std::optional<DovecotAccount> again;
    if (restart) {
        f.engine->stop();
        f.settle();
        f.store.saveNow();
        f.store.persistence().flush();
        again.emplace(full, user, f.root.path());
        QCOMPARE(again->store.engineRoster().pending().size(), 3);
        again->pass();
        QVERIFY(again->store.engineRoster().pending().isEmpty());
    } else {
        const qsizetype entries = f.store.activity().size();
        f.pass();
        QVERIFY(f.store.engineRoster().pending().isEmpty());
        QCOMPARE(f.store.activity().size(), entries + (goneMeanwhile ? 1 : 0));
        if (goneMeanwhile) {
            QCOMPARE(f.store.activity().first().title, u"Couldn't mark the mail"_qs);
            QCOMPARE(f.store.activity().first().detail, SyncEngine::goneMail().errorDescription());
        }
    }
    const std::map<quint32, QString> inbox = serverFlags(full, u"INBOX"_qs);
    QCOMPARE(inbox.size(), size_t(goneMeanwhile ? 1 : 2));
    if (!goneMeanwhile)
        QVERIFY(inbox.at(b + 1).contains(u"\\flagged"));
    QVERIFY(inbox.at(b + 2).contains(u"\\seen"));
    QCOMPARE(serverIDs(full, u"Archive"_qs).begin()->second, u"down.3@x.test"_qs);
    DovecotAccount &shown = again ? *again : f;
    QTRY_VERIFY(std::none_of(shown.store.messages().cbegin(), shown.store.messages().cend(),
                             [](const MessageSummary &m) { return m.uid == 0; }));
}

void tst_SyncActions::archiveKickedBeforeItsMove_data()
{
    QTest::addColumn<int>("kicks");
    QTest::newRow("kicked once: the retry moves it, nothing shown") << 1;
    QTest::newRow("kicked in the retry too: one toast, one entry, the move kept for the next pass") << 2;
}

// The server ends the session just as the MOVE of an archive is sent, once or in the retry as well.
void tst_SyncActions::archiveKickedBeforeItsMove()
{
    QFETCH(int, kicks);
    const quint32 b = save(full, u"INBOX"_qs, {mail(u"kick.1@x.test"_qs, u"one"_qs), mail(u"kick.2@x.test"_qs, u"two"_qs)});
    LineProxy proxy(full.imapPort);
    Fixture f(full, user);
    f.connectTo(proxy.port());
    f.pass();
    const MessageSummary original = f.store.messages().value(f.id(u"INBOX"_qs, b + 1));
    QVERIFY(!original.id.isEmpty());
    int left = kicks;
    bool stayed = false;
    proxy.beforeForwarding = [&](const QByteArray &line) {
        if (left > 0 && line.contains(" UID MOVE ")) {
            --left;
            stayed = stayed || !DovecotAccount::kick(full, user);
        }
    };
    QStringList toasts;
    connect(&f.store, &MailStore::changed, this, [&](MailStore::Property property) {
        if (property == MailStore::Property::toast && f.store.toast())
            toasts.append(f.store.toast()->message);
    });
    const qsizetype entries = f.store.activity().size();

    f.store.move(QList<QString>{original.id}, FolderRole::archive, u"Archived"_qs);
    f.settle();
    // The store's part of the move ends when the server answered; wait for what it shows.
    if (kicks == 1) {
        QTRY_COMPARE_WITH_TIMEOUT(serverIDs(full, u"Archive"_qs).size(), size_t(1), 60000);
        f.settle();
        QCOMPARE(toasts, QStringList{u"Archived 1 message"_qs});
        QCOMPARE(f.store.activity().size(), entries);
        QCOMPARE(serverIDs(full, u"Archive"_qs).size(), size_t(1));
        QCOMPARE(serverIDs(full, u"INBOX"_qs).size(), size_t(1));
        f.pass();
        QCOMPARE(f.shown(u"Archive"_qs), serverIDs(full, u"Archive"_qs));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 2, 60000);
        QVERIFY2(toasts.last().startsWith(u"Couldn't move the mail: "), qPrintable(toasts.last()));
        QCOMPARE(f.store.activity().size(), entries + 1);
        QCOMPARE(f.store.activity().first().kind, ActivityItem::Kind::error);
        QVERIFY(!f.store.messages().contains(original.id));
        QCOMPARE(serverIDs(full, u"INBOX"_qs).size(), size_t(2));
        f.pass();
        QCOMPARE(serverIDs(full, u"INBOX"_qs).size(), size_t(1));
        QCOMPARE(f.shown(u"Archive"_qs), serverIDs(full, u"Archive"_qs));
    }
    QVERIFY2(!stayed, "the kicked session stayed");
    QCOMPARE(left, 0);
    QVERIFY(std::none_of(f.store.messages().cbegin(), f.store.messages().cend(),
                         [](const MessageSummary &m) { return m.uid == 0; }));
}

// Through the store and the real engine: ten stars and marking a list of a hundred read reach the
// server, and undoing the read state takes it back there.
void tst_SyncActions::storeStarAndMarkAllRead()
{
    QList<QByteArray> messages;
    for (int i = 1; i <= 100; ++i)
        messages.append(mail(u"read.%1@x.test"_qs.arg(i), u"read %1"_qs.arg(i)));
    const quint32 b = save(full, u"INBOX"_qs, messages);
    Fixture f(full, user);
    f.pass();
    f.store.changeSettings([](AppSettings &settings) { settings.smartInbox = false; });
    f.store.setSelection(MailboxSelection::folder(f.accountID, u"INBOX"_qs));
    QList<QString> starred;
    for (quint32 uid = b + 1; uid <= b + 10; ++uid)
        starred.append(f.id(u"INBOX"_qs, uid));
    f.store.organiser().setFlagged(starred, true, true);
    f.store.organiser().markAllRead();
    QCOMPARE(f.store.toast()->message, u"Marked 100 as read"_qs);
    f.settle();
    std::map<quint32, QString> server = serverFlags(full, u"INBOX"_qs);
    QCOMPARE(server.size(), size_t(100));
    for (const auto &[uid, flags] : server) {
        QVERIFY(flags.contains(u"\\seen"));
        QCOMPARE(flags.contains(u"\\flagged"), uid <= b + 10);
    }

    f.store.undoLast();
    QCOMPARE(f.store.toast()->message, u"Undid Mark as Read"_qs);
    f.settle();
    server = serverFlags(full, u"INBOX"_qs);
    for (const auto &[uid, flags] : server) {
        QVERIFY(!flags.contains(u"\\seen"));
        QCOMPARE(flags.contains(u"\\flagged"), uid <= b + 10);
    }
    // A pass afterwards agrees with the server.
    f.pass();
    for (const auto &[uid, flags] : server) {
        const MessageSummary m = f.store.messages().value(f.id(u"INBOX"_qs, uid));
        QVERIFY(!m.seen);
        QCOMPARE(m.flagged, uid <= b + 10);
    }
}


void tst_SyncActions::recreate(DovecotPeer &p, const QString &mailbox, const QList<QByteArray> &messages)
{
    QCOMPARE(p.doveadm({u"mailbox"_qs, u"delete"_qs, u"-u"_qs, user, mailbox}), 0);
    QTest::qWait(1100);
    QCOMPARE(p.doveadm({u"mailbox"_qs, u"create"_qs, u"-u"_qs, user, mailbox}), 0);
    save(p, mailbox, messages);
}

void tst_SyncActions::undoLeavesEarlierCopy_data()
{
    QTest::addColumn<bool>("reducedInstance");
    QTest::newRow("full: the UIDs MOVE named") << false;
    QTest::newRow("reduced: the UIDs COPY named") << true;
}

// Archive already held a copy with the same Message-ID: undoing the archive takes back the copy the
// move made and leaves the older one.
void tst_SyncActions::undoLeavesEarlierCopy()
{
    QFETCH(bool, reducedInstance);
    DovecotPeer &p = peer(reducedInstance);
    const QByteArray message = mail(u"twice@x.test"_qs, u"twice"_qs);
    save(p, u"Archive"_qs, {message});
    const quint32 b = save(p, u"INBOX"_qs, {message});
    Fixture f(p, user);
    f.pass();
    f.store.move(QList<QString>{f.id(u"INBOX"_qs, b + 1)}, FolderRole::archive, u"Archived"_qs);
    f.settle();
    QCOMPARE(serverIDs(p, u"Archive"_qs).size(), size_t(2));
    f.store.undoLast();
    f.settle();
    QCOMPARE(serverIDs(p, u"Archive"_qs), (std::map<quint32, QString>{{1, u"twice@x.test"_qs}}));
    QCOMPARE(serverIDs(p, u"INBOX"_qs).size(), size_t(1));
    QVERIFY(!f.store.toast() || !f.store.toast()->message.startsWith(u"Couldn't"));
}

void tst_SyncActions::recreatedTrash_data()
{
    bothInstances();
}

// Trash was deleted and made again with other mail under the same UIDs, and the app has not looked
// since: Delete Forever of an old message expunges nothing and says it could not, and opening an old
// message gives no body; after a pass the same UID opens the new message.
void tst_SyncActions::recreatedTrash()
{
    QFETCH(bool, reducedInstance);
    DovecotPeer &p = peer(reducedInstance);
    save(p, u"Trash"_qs, {mail(u"old.1@x.test"_qs, u"old one"_qs), mail(u"old.2@x.test"_qs, u"old two"_qs)});
    Fixture f(p, user);
    f.pass();
    const MessageSummary old = f.store.messages().value(f.id(u"Trash"_qs, 1));
    QCOMPARE(old.messageID, u"old.1@x.test"_qs);
    recreate(p, u"Trash"_qs, {mail(u"new.1@x.test"_qs, u"new one"_qs), mail(u"new.2@x.test"_qs, u"new two"_qs)});

    bool refused = false;
    try {
        TestSupport::run(f.engine->fetchBody(old));
    } catch (const MailError &) {
        refused = true;
    }
    QVERIFY(refused);

    f.store.deleteForever({f.id(u"Trash"_qs, 2)});
    f.settle();
    QCOMPARE(serverIDs(p, u"Trash"_qs),
             (std::map<quint32, QString>{{1, u"new.1@x.test"_qs}, {2, u"new.2@x.test"_qs}}));
    QVERIFY(f.store.toast());
    QCOMPARE(f.store.toast()->message, u"Couldn't delete the mail: "_qs + SyncEngine::staleFolder().errorDescription());

    f.pass();
    QCOMPARE(f.shown(u"Trash"_qs), serverIDs(p, u"Trash"_qs));
    const AccountEngine::Download body
        = TestSupport::run(f.engine->fetchBody(f.store.messages().value(f.id(u"Trash"_qs, 1))));
    QVERIFY(body.raw.contains("new.1@x.test"));
}

QTEST_GUILESS_MAIN(tst_SyncActions)
#include "tst_SyncActions.moc"
