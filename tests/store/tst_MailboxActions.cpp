/*
 * Drives MailStore's mailbox actions end to end under Qt Test: each case builds a Mailboxes
 * fixture that saves settings through Persistence, opens a store over a temporary directory,
 * installs two accounts with folder lists and messages, and plugs in an engine factory that hands
 * out FakeEngine objects recording every server call. A case then runs a store or organiser action
 * such as move, trash, deleteForever, setSeen, undoLast or a label, pin, VIP or tab change. It
 * then checks the local messages, focus and selection, the toast, the undo stack and the calls
 * each engine logged. Data-driven cases pair a _data function that declares columns and rows with
 * a function that fetches them; Senders adds sender addresses and a Junk folder, and flagCalls and
 * named turn engine logs and short names such as a1 into comparable text and ids.
 */
#include "MailStore.h"
#include "Persistence.h"
#include "StoreFixtures.h"
#include "TestModes.h"
#include "UIDText.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// What a fake engine was handed, one entry per call, in a form a table can state.
struct Call {
    // Kind of call, one of the fixed words the fake engine writes: sync, fetch, flags, move,
    // moveBack, delete or append.
    QString what;
    // The call's arguments as one string, with UIDs written by uidText, so a whole expected call
    // fits in one table cell.
    QString detail;
    // Defaulted equality lets QCOMPARE compare a Call or a QList<Call> directly against an
    // expected value.
    friend bool operator==(const Call &, const Call &) = default;
};

// Account id to its folders and UIDs as uidText writes them.
using Shown = QHash<QString, QString>;

// Records the server work the store hands it and does none; downloads and appends suspend once, as
// a real engine's do, and fail when told to.
class FakeEngine : public AccountEngine {
public:
    // Appended in call order and never cleared, so a test reads the whole history of one account;
    // Mailboxes::calls filters downloads out of it.
    QList<Call> calls;
    // The LocalMove the store passed with each move, kept so a test can inspect the originals and
    // placeholder ids the store would get back on a refused move.
    QList<LocalMove> moves;
    // When set, fetchBody throws a std::runtime_error carrying this text after its suspension;
    // copyAcrossAccounts sets it before the move starts.
    std::optional<QString> fetchFails;

    void start() override {}
    void stop() override {}
    // Records the folders joined by commas, for example "Lists" after a cross-account copy, and
    // finishes at once; the bool argument is not looked at.
    QCoro::Task<void> syncOnce(QStringList folders, bool) override
    {
        calls.append({u"sync"_qs, folders.join(u",")});
        co_return;
    }
    bool needsSignIn() const override { return false; }
    QCoro::Task<Download> fetchBody(MessageSummary message) override
    {
        // The UID is logged before the suspension and before the failure check, so a failed
        // download still shows up as a fetch call.
        calls.append({u"fetch"_qs, QString::number(message.uid)});
        // A zero-length sleep still returns to the event loop, so the store goes on with its own
        // work before the result arrives; tests therefore wait for it with QTRY macros.
        co_await QCoro::sleepFor(0ms);
        if (fetchFails)
            throw std::runtime_error(fetchFails->toStdString());
        Download download;
        download.raw = "Message-ID: <" + message.messageID.toUtf8() + ">\r\n\r\nBody\r\n";
        co_return download;
    }
    void prefetch(QStringList) override {}
    QCoro::Task<void> loadOlder(QString, int) override { co_return; }
    void setFlags(UIDMap uids, QString flag, bool on) override
    {
        // Detail is the flag, a plus or minus followed by a space, then the UIDs, for example
        // "\\Seen+ INBOX:1,3"; undo checks rely on flipping that one sign.
        calls.append({u"flags"_qs, flag + (on ? u"+ "_qs : u"- "_qs) + uidText(uids)});
    }
    // The completion callback is left unnamed and never called here, so a moved message stays a
    // pending placeholder for the rest of the test.
    void move(UIDMap uids, QString to, LocalMove local, std::function<void()>) override
    {
        calls.append({u"move"_qs, uidText(uids) + u" -> "_qs + to});
        moves.append(local);
    }
    void moveBack(std::shared_ptr<const MoveReceipt>, QStringList messageIDs, QString from, QString to) override
    {
        // Sorting the ids makes the logged detail independent of the order the store passes them
        // in; the receipt argument is not used.
        messageIDs.sort();
        calls.append({u"moveBack"_qs, messageIDs.join(u",") + u" "_qs + from + u" -> "_qs + to});
    }
    void deleteForever(UIDMap uids) override { calls.append({u"delete"_qs, uidText(uids)}); }
    // Detail reads as the folder, the flags in parentheses and the data size, for example "Lists
    // (\\Seen) " followed by a byte count; tests match only the part before the count.
    QCoro::Task<std::optional<quint32>> append(QString folder, QByteArray data, QStringList flags) override
    {
        calls.append({u"append"_qs, folder + u" ("_qs + flags.join(u" ") + u") "_qs + QString::number(data.size())});
        co_await QCoro::sleepFor(0ms);
        // Answers with no new UID after suspending once, so the appended copy gets no server id
        // from this fake.
        co_return std::nullopt;
    }
    // Sending and filing are not exercised here; both finish at once with an empty string.
    QCoro::Task<QString> send(OutgoingMessage, SubmissionMark) override { co_return QString(); }
    QCoro::Task<QString> fileSent(OutgoingMessage) override { co_return QString(); }
};

// Two real accounts: Work (acct-a) with every folder, Home (acct-b) without Archive; five messages
// in Work's inbox, newest first a1..a5, and two in Home's.
struct Mailboxes {
    // Declared first so it is destroyed last: the store built over its path goes away before the
    // directory is removed.
    QTemporaryDir dir;
    // Held by pointer because it can only be built after the settings file has been written into
    // the directory.
    std::unique_ptr<MailStore> store;
    // Filled by the factory lambda keyed by account id; it stays empty while the store asks for no
    // engine, which several tests check, and a second engine made for the same id replaces the
    // first entry.
    QHash<QString, std::shared_ptr<FakeEngine>> engines;

    // grouping turns on groupConversations and reach is passed straight to the store;
    // StoreReach::sealed is exercised by sealedStoreMakesNoEngine.
    explicit Mailboxes(bool grouping = false, StoreReach reach = StoreReach::full)
    {
        // The settings are written through Persistence before the store exists, so the store reads
        // them when it is constructed.
        SavedState state;
        state.settings.demoMode = false;
        state.settings.codeRulesVersion = 2;
        state.settings.groupConversations = grouping;
        state.settings.smartInbox = false;
        state.settings.markRead = MarkReadPolicy::never;
        Persistence(dir.path()).saveState(state);
        // Constructed only after saveState, over the same directory path.
        store = std::make_unique<MailStore>(dir.path(), reach);
        Account work = StoreFixtures::account(u"acct-a"_qs);
        // The second account gets its own address and the display name Home, which appears in the
        // missing-folder warning.
        Account home = StoreFixtures::account(u"acct-b"_qs, u"noor@home.example"_qs);
        home.name = u"Home"_qs;
        // Accounts are set before their folder lists and messages are added.
        store->setAccounts({work, home});
        using StoreFixtures::folder;
        AccountDirectory &directory = store->accountDirectory();
        // Folder order matters: tests take last() of this list as Projects.
        directory.setFolderList(u"acct-a"_qs, {folder(u"acct-a"_qs, u"INBOX"_qs, FolderRole::inbox),
                                               folder(u"acct-a"_qs, u"Archive"_qs, FolderRole::archive),
                                               folder(u"acct-a"_qs, u"Trash"_qs, FolderRole::trash),
                                               folder(u"acct-a"_qs, u"Projects"_qs, FolderRole::other)});
        // Home has no archive role, which the missing-folder rows rely on; last() of this list is
        // Lists.
        directory.setFolderList(u"acct-b"_qs, {folder(u"acct-b"_qs, u"INBOX"_qs, FolderRole::inbox),
                                               folder(u"acct-b"_qs, u"Trash"_qs, FolderRole::trash),
                                               folder(u"acct-b"_qs, u"Lists"_qs, FolderRole::other)});
        // UIDs 1 to 5 become a1..a5; add gives higher UIDs earlier dates, so a1 is newest.
        for (quint32 uid = 1; uid <= 5; ++uid)
            add(u"acct-a"_qs, u"INBOX"_qs, uid);
        for (quint32 uid = 1; uid <= 2; ++uid)
            add(u"acct-b"_qs, u"INBOX"_qs, uid);
        // The lambda captures this, so the fixture must stay at one address for the store's
        // lifetime; copying is deleted below for that reason.
        store->setEngineFactory([this](const QString &id, MailStore &) -> std::shared_ptr<AccountEngine> {
            auto made = std::make_shared<FakeEngine>();
            engines.insert(id, made);
            return made;
        });
        // Work's inbox becomes the shown list, the one focus moves walk through and markAllRead
        // covers.
        store->setSelection(MailboxSelection::folder(u"acct-a"_qs, u"INBOX"_qs));
    }
    // A body download started by opening a message works on the store: it must end first.
    ~Mailboxes()
    {
        // qWaitFor runs the event loop until the condition holds or its default timeout of five
        // seconds passes, and returns false on timeout, which only leads to a warning.
        if (!QTest::qWaitFor([this] { return store->messageBodies().loading().isEmpty(); }))
            qWarning("a body download did not end");
    }
    // Deleted because the engine factory holds a pointer to this object.
    Mailboxes(const Mailboxes &) = delete;
    Mailboxes &operator=(const Mailboxes &) = delete;
    // Newer UIDs are older mail, so the list shows a1 at the top.
    MessageSummary add(const QString &account, const QString &folder, quint32 uid, const QString &thread = {})
    {
        // Each higher UID is sixty seconds older: uid 1 gets 1'799'999'940 and uid 5 gets
        // 1'799'999'700.
        MessageSummary message = StoreFixtures::message(account, folder, uid, 1'800'000'000 - uid * 60.0);
        message.messageID = u"%1.%2@fixture.example"_qs.arg(account).arg(uid);
        // Messages given the same thread id share a references entry; tests call add again for an
        // existing UID to put it into a conversation.
        if (!thread.isEmpty())
            message.references = {thread};
        // The stored message is also returned so a caller can change it and set it again.
        store->setMessage(message);
        return message;
    }
    static QString id(const QString &account, const QString &folder, quint32 uid)
    {
        // Joins account, folder and UID with the character of code 1, so a(3) is acct-a, INBOX and
        // 3 with that separator; tests look up store messages by these strings.
        return account + QChar(1) + folder + QChar(1) + QString::number(uid);
    }
    // Shorthand for a message in Work's inbox, the a1..a5 of the tables.
    static QString a(quint32 uid) { return id(u"acct-a"_qs, u"INBOX"_qs, uid); }
    // Downloads are left out unless asked for: opening a message loads its body too.
    QList<Call> calls(const QString &account, bool withDownloads = false) const
    {
        QList<Call> found;
        // An account whose engine was never made yields an empty list rather than a failure.
        if (const auto engine = engines.constFind(account); engine != engines.cend()) {
            for (const Call &call : (*engine)->calls)
                if (withDownloads || call.what != u"fetch")
                    found.append(call);
        }
        return found;
    }
    // The messages of a folder, by id.
    QList<MessageSummary> in(const QString &account, const QString &folder) const
    {
        QList<MessageSummary> found;
        // Scans every stored message, so placeholders in the folder are included.
        for (const MessageSummary &m : store->messages())
            if (m.accountID == account && m.folderRawPath == folder)
                found.append(m);
        return found;
    }
    QStringList subjects(const QString &account, const QString &folder) const
    {
        QStringList found;
        for (const MessageSummary &m : in(account, folder))
            found.append(m.subject);
        // Sorted, so expectations do not depend on the order the store keeps messages in.
        found.sort();
        return found;
    }
};

} // namespace

// The mailbox actions: targets, focus, local change, what each engine is handed, undo and toasts.
class tst_MailboxActions : public QObject {
    Q_OBJECT

private slots:
    // Resets the process arguments TestModes sees before each test, and again in cleanup, so one
    // test's setting does not reach the next.
    void init() { TestModes::setArguments({u"tst_MailboxActions"_qs}); }
    void cleanup() { TestModes::setArguments({u"tst_MailboxActions"_qs}); }
    void grouped_data();
    void grouped();
    void focusAfterRemoving_data();
    void focusAfterRemoving();
    void archiveOneFocused();
    void undoRunsNewestFirst();
    void undoneMoveKeepsTheFocusUnderItsNewUID();
    void undoButtonUndoesNewest();
    void roleMoves_data();
    void roleMoves();
    void moveToInboxClearsSnooze_data();
    void moveToInboxClearsSnooze();
    void sampleAccountMovesLocally();
    void sealedStoreMakesNoEngine();
    void trashActsPerMessage_data();
    void trashActsPerMessage();
    void deleteForeverConversation();
    void moveToChosenFolder_data();
    void moveToChosenFolder();
    void copyAcrossAccounts_data();
    void copyAcrossAccounts();
    void placeholderStaysInItsAccount();
    void dockBadgeFollowsUnreadInboxes();
    void blockSender_data();
    void blockSender();
    void unblock_data();
    void unblock();
    void acceptSender();
    void blockedArrival_data();
    void blockedArrival();
    void flagChanges_data();
    void flagChanges();
    void markAllRead_data();
    void markAllRead();
    void createLabel_data();
    void createLabel();
    void toggleLabel_data();
    void toggleLabel();
    void togglePin_data();
    void togglePin();
    void toggleVIP();
    void setCategory_data();
    void setCategory();
};

void tst_MailboxActions::grouped_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<Shown>("expected");
    // Rows use a3 and a1 from Work's inbox and b2 from Home's inbox.
    const QString a3 = Mailboxes::a(3), a1 = Mailboxes::a(1), b2 = Mailboxes::id(u"acct-b"_qs, u"INBOX"_qs, 2);
    // Expected values are per account, folder and UIDs in the order given: a3, a1, a3 gives
    // "INBOX:3,1,3" with no merging of duplicates.
    QTest::newRow("order kept, an id twice gives its UID twice")
        << QStringList{a3, a1, a3} << Shown{{u"acct-a"_qs, u"INBOX:3,1,3"_qs}};
    QTest::newRow("unknown ids dropped") << QStringList{u"nope"_qs, a1}
                                         << Shown{{u"acct-a"_qs, u"INBOX:1"_qs}};
    QTest::newRow("two accounts") << QStringList{b2, a1}
                                  << Shown{{u"acct-a"_qs, u"INBOX:1"_qs}, {u"acct-b"_qs, u"INBOX:2"_qs}};
    // No ids gives an empty grouping, so no account key at all.
    QTest::newRow("nothing") << QStringList{} << Shown{};
}

void tst_MailboxActions::grouped()
{
    QFETCH(QStringList, ids);
    QFETCH(Shown, expected);
    Mailboxes m;
    // grouped maps ids to account-keyed UID maps; each value is written with uidText so it
    // compares as text against the table.
    const MailMover::Grouping groups = m.store->mailMover().grouped(ids);
    Shown shown;
    for (auto entry = groups.cbegin(); entry != groups.cend(); ++entry)
        shown.insert(entry.key(), uidText(entry.value()));
    QCOMPARE(shown, expected);

    // A placeholder (UID 0) never reaches a server.
    m.store->move(QList<QString>{Mailboxes::a(2)}, FolderRole::archive, u"Archived"_qs);
    const QString placeholder = m.in(u"acct-a"_qs, u"Archive"_qs).first().id;
    QVERIFY(m.store->mailMover().grouped({placeholder}).isEmpty());
}

void tst_MailboxActions::focusAfterRemoving_data()
{
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<int>("focused");
    QTest::addColumn<QList<int>>("archived");
    // Expected is a UID in Work's inbox, so 0 is free to mean no focus.
    QTest::addColumn<int>("expected"); // 0: nothing focused
    // Focus on a3, archive a3: the next row below, a4, takes focus.
    QTest::newRow("middle row: the next below") << false << 3 << QList<int>{3} << 4;
    // Focus on a5, archive a4 and a5: nothing is below, and a4 is leaving too, so a3 takes it.
    QTest::newRow("last row: the nearest above not leaving") << false << 5 << QList<int>{4, 5} << 3;
    QTest::newRow("every row: nothing") << false << 2 << QList<int>{1, 2, 3, 4, 5} << 0;
    QTest::newRow("focus untouched stays") << false << 1 << QList<int>{3, 4} << 1;
    // With conversations a4 shares a3's conversation and is skipped below; above, a row's own id alone counts.
    QTest::newRow("conversation below skipped") << true << 3 << QList<int>{3} << 5;
}

void tst_MailboxActions::focusAfterRemoving()
{
    QFETCH(bool, grouping);
    QFETCH(int, focused);
    QFETCH(QList<int>, archived);
    QFETCH(int, expected);
    Mailboxes m(grouping);
    if (grouping) {
        // a3 and a4 form a conversation; with conversations on, the list shows it as one row.
        m.add(u"acct-a"_qs, u"INBOX"_qs, 3, u"thread-34@fixture.example"_qs);
        m.add(u"acct-a"_qs, u"INBOX"_qs, 4, u"thread-34@fixture.example"_qs);
    }
    // Opening the message makes it the focus the store moves on from after the archive.
    m.store->open(Mailboxes::a(focused));
    // The selection holds the focus and the first archived message; each row expects it to shrink
    // to the new focus alone, or to empty when nothing is left.
    m.store->setSelectedIDs({Mailboxes::a(focused), Mailboxes::a(archived.first())});
    QList<QString> ids;
    for (int uid : archived)
        ids.append(Mailboxes::a(uid));
    // Explicit ids, not the selection, name what is archived, so the tables can archive more than
    // is selected.
    m.store->move(ids, FolderRole::archive, u"Archived"_qs);
    if (expected == 0) {
        QCOMPARE(m.store->focusedID(), std::nullopt);
        QVERIFY(m.store->selectedIDs().isEmpty());
    } else {
        QCOMPARE(m.store->focusedID(), Mailboxes::a(expected));
        QCOMPARE(m.store->selectedIDs(), QSet<QString>{Mailboxes::a(expected)});
    }
}

void tst_MailboxActions::archiveOneFocused()
{
    Mailboxes m;
    // Spied before the action so its one emission is counted.
    QSignalSpy badge(m.store.get(), &MailStore::dockBadge);
    m.store->open(Mailboxes::a(3));
    // No ids given: the focused message, a3 opened just above, is the target.
    m.store->move(std::nullopt, FolderRole::archive, u"Archived"_qs);

    QVERIFY(!m.store->messages().contains(Mailboxes::a(3)));
    const QList<MessageSummary> archived = m.in(u"acct-a"_qs, u"Archive"_qs);
    QCOMPARE(archived.size(), 1);
    // The archived copy is a placeholder: a pending- id and UID 0, with the subject carried over
    // from a3.
    QVERIFY(archived.first().id.startsWith(u"pending-"));
    QCOMPARE(archived.first().uid, 0u);
    QCOMPARE(archived.first().subject, u"Subject 3"_qs);
    QVERIFY(m.store->localState().pendingIDs().contains(archived.first().id));
    // Focus moves to the next row below, a4, as in the first focusAfterRemoving row.
    QCOMPARE(m.store->focusedID(), Mailboxes::a(4));

    const Toast toast = *m.store->toast();
    QCOMPARE(toast.message, u"Archived 1 message"_qs);
    QCOMPARE(toast.icon, u"archive-03"_qs);
    QCOMPARE(toast.actionTitle, u"Undo"_qs);
    // Toasts with an Undo action stay four seconds; the warning without one in roleMoves stays
    // five.
    QCOMPARE(toast.seconds, 4.0);
    QCOMPARE(badge.size(), 1);

    // The engine is handed the original UID in its source folder and the target folder's raw path.
    QCOMPARE(m.calls(u"acct-a"_qs), (QList<Call>{{u"move"_qs, u"INBOX:3 -> Archive"_qs}}));
    // What the engine gives back when the server finally refuses the move.
    const AccountEngine::LocalMove local = m.engines.value(u"acct-a"_qs)->moves.first();
    QCOMPARE(local.originals.first().id, Mailboxes::a(3));
    QCOMPARE(local.placeholderIDs, QStringList{archived.first().id});
    QVERIFY(m.store->undoStack().size() == 1 && m.store->undoStack().first().title == u"Archived");
}

void tst_MailboxActions::undoRunsNewestFirst()
{
    Mailboxes m;
    // Three archives in a row give three undo entries, the newest for a3.
    for (int uid : {1, 2, 3})
        m.store->move(QList<QString>{Mailboxes::a(uid)}, FolderRole::archive, u"Archived"_qs);
    // Two remain in the inbox: a4 and a5.
    QCOMPARE(m.in(u"acct-a"_qs, u"INBOX"_qs).size(), 2);

    for (int uid : {3, 2, 1}) {
        // Each undo takes the newest entry, so the loop expects a3, then a2, then a1.
        m.store->undoLast();
        // The message is back under its original id and UID, not the placeholder's.
        const MessageSummary back = m.store->messages().value(Mailboxes::a(uid));
        QCOMPARE(back.uid, quint32(uid));
        QCOMPARE(back.folderRawPath, u"INBOX"_qs);
        QCOMPARE(m.store->focusedID(), Mailboxes::a(uid));
        QCOMPARE(m.store->selectedIDs(), QSet<QString>{Mailboxes::a(uid)});
        QCOMPARE(m.store->toast()->message, u"Undid Archived"_qs);
        QCOMPARE(m.store->toast()->icon, u"undo"_qs);
        QCOMPARE(m.store->toast()->seconds, 2.0);
        QCOMPARE(m.calls(u"acct-a"_qs).last(),
                 (Call{u"moveBack"_qs, u"acct-a.%1@fixture.example Archive -> INBOX"_qs.arg(uid)}));
    }
    QVERIFY(m.in(u"acct-a"_qs, u"Archive"_qs).isEmpty());
    // Undoing every move leaves no pending placeholders.
    QVERIFY(m.store->localState().pendingIDs().isEmpty());
    // With the stack empty, undo only shows a notice without an icon; the inbox count of five
    // shows nothing changed.
    m.store->undoLast();
    QCOMPARE(m.store->toast()->message, u"Nothing to undo"_qs);
    QCOMPARE(m.store->toast()->icon, std::nullopt);
    QCOMPARE(m.in(u"acct-a"_qs, u"INBOX"_qs).size(), 5);
}

// The server gives a message an undo brought back a new UID: the pass that renames it keeps it
// focused and selected. A rename of a message nobody focused leaves the focus alone.
void tst_MailboxActions::undoneMoveKeepsTheFocusUnderItsNewUID()
{
    Mailboxes m;
    m.store->move(QList<QString>{Mailboxes::a(3)}, FolderRole::archive, u"Archived"_qs);
    m.store->undoLast();
    QCOMPARE(m.store->focusedID(), Mailboxes::a(3));
    // Stands in for the server giving a message a new UID: the copy is stored under the new id and
    // the old id is passed as removed in one changeMessages call.
    const auto renamed = [&m](int from, int to) {
        MessageSummary copy = m.store->messages().value(Mailboxes::a(from));
        copy.uid = quint32(to);
        copy.id = Mailboxes::a(to);
        m.store->changeMessages({copy}, {Mailboxes::a(from)});
    };
    // a3 is focused after the undo, so renaming it to UID 9 carries focus and selection to a9.
    renamed(3, 9);
    QVERIFY(!m.store->messages().contains(Mailboxes::a(3)));
    QCOMPARE(m.store->focusedID(), Mailboxes::a(9));
    QCOMPARE(m.store->selectedIDs(), QSet<QString>{Mailboxes::a(9)});
    // a1 is neither focused nor selected, so renaming it to a8 leaves a9 as the focus.
    renamed(1, 8);
    QCOMPARE(m.store->focusedID(), Mailboxes::a(9));
    QCOMPARE(m.store->selectedIDs(), QSet<QString>{Mailboxes::a(9)});
}

void tst_MailboxActions::undoButtonUndoesNewest()
{
    Mailboxes m;
    m.store->move(QList<QString>{Mailboxes::a(1)}, FolderRole::archive, u"Archived"_qs);
    // Copied before the second move, so this toast's action is the one from the archive.
    const Toast older = *m.store->toast();
    m.store->move(QList<QString>{Mailboxes::a(2), Mailboxes::a(3)}, FolderRole::trash, u"Deleted"_qs);
    // Running the older toast's action still undoes the newest entry, the trash of a2 and a3, and
    // the archive of a1 stays.
    older.action();
    QCOMPARE(m.store->toast()->message, u"Undid Deleted"_qs);
    // After the undo the first restored message takes focus and both are selected.
    QCOMPARE(m.store->focusedID(), Mailboxes::a(2));
    QCOMPARE(m.store->selectedIDs(), (QSet<QString>{Mailboxes::a(2), Mailboxes::a(3)}));
    QCOMPARE(m.subjects(u"acct-a"_qs, u"Archive"_qs), QStringList{u"Subject 1"_qs});
    QVERIFY(m.in(u"acct-a"_qs, u"Trash"_qs).isEmpty());
}

void tst_MailboxActions::roleMoves_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("workCalls");
    QTest::addColumn<QString>("homeCalls");
    QTest::addColumn<bool>("undoEntry");
    const QString b1 = Mailboxes::id(u"acct-b"_qs, u"INBOX"_qs, 1);
    // Three Work messages marked as spam go to Work's Junk folder in one move call.
    QTest::newRow("three selected") << QStringList{Mailboxes::a(1), Mailboxes::a(4), Mailboxes::a(5)}
                                    << int(FolderRole::spam) << u"Moved to Spam 3 messages"_qs
                                    << u"move INBOX:1,4,5 -> Junk"_qs << QString() << true;
    // Each account moves its own message to its own Trash and is counted once in the toast.
    QTest::newRow("two accounts, each its own folder")
        << QStringList{Mailboxes::a(2), b1} << int(FolderRole::trash) << u"Deleted 2 messages"_qs
        << u"move INBOX:2 -> Trash"_qs << u"move INBOX:1 -> Trash"_qs << true;
    // Home has no archive folder: only a warning toast, no call, no undo entry.
    QTest::newRow("account without the folder: warning only")
        << QStringList{b1} << int(FolderRole::archive)
        << u"Home has no Archive folder. Choose one in Settings → Accounts."_qs << QString() << QString() << false;
    // The Home message is skipped while a1 moves; the count covers only what moved.
    QTest::newRow("some without the folder: the others move, counted alone")
        << QStringList{b1, Mailboxes::a(1)} << int(FolderRole::archive) << u"Archived 1 message"_qs
        << u"move INBOX:1 -> Archive"_qs << QString() << true;
    // A message already in Junk moves nowhere and makes no call, yet an undo entry is still pushed
    // and the toast counts 0.
    QTest::newRow("already there: nothing moves, still undoable")
        << QStringList{Mailboxes::id(u"acct-a"_qs, u"Junk"_qs, 9)} << int(FolderRole::spam)
        << u"Moved to Spam 0 messages"_qs << QString() << QString() << true;
    // Empty targets give no toast, no call and no undo entry.
    QTest::newRow("no targets: nothing at all") << QStringList{} << int(FolderRole::archive) << QString() << QString()
                                                << QString() << false;
}

void tst_MailboxActions::roleMoves()
{
    QFETCH(QStringList, ids);
    QFETCH(int, role);
    QFETCH(QString, toast);
    QFETCH(QString, workCalls);
    QFETCH(QString, homeCalls);
    QFETCH(bool, undoEntry);
    Mailboxes m;
    // Adds a spam folder to Work only, by appending to its current list and setting it back.
    QList<Folder> work = m.store->folders().value(u"acct-a"_qs);
    work.append(StoreFixtures::folder(u"acct-a"_qs, u"Junk"_qs, FolderRole::spam));
    m.store->accountDirectory().setFolderList(u"acct-a"_qs, work);
    // Junk:9 is the message the already-there row targets.
    m.add(u"acct-a"_qs, u"Junk"_qs, 9);
    // The verb matches the role so the expected toast text can be written per row.
    const QString verb = role == int(FolderRole::spam) ? u"Moved to Spam"_qs
                         : role == int(FolderRole::trash) ? u"Deleted"_qs : u"Archived"_qs;
    m.store->move(ids, FolderRole(role), verb);

    // A missing toast compares as an empty string, the value of the no-targets row.
    QCOMPARE(m.store->toast() ? m.store->toast()->message : QString(), toast);
    if (!toast.isEmpty())
        QCOMPARE(m.store->toast()->seconds, undoEntry ? 4.0 : 5.0);
    // Joins each call as what plus detail and separates calls with semicolons, matching the table
    // cells.
    const auto shown = [](const QList<Call> &calls) {
        QStringList lines;
        for (const Call &call : calls)
            lines.append(call.what + u" "_qs + call.detail);
        return lines.join(u"; ");
    };
    QCOMPARE(shown(m.calls(u"acct-a"_qs)), workCalls);
    QCOMPARE(shown(m.calls(u"acct-b"_qs)), homeCalls);
    QCOMPARE(m.store->undoStack().size(), undoEntry ? 1 : 0);
    // On the warning row the Home inbox still holds its two messages.
    if (!undoEntry && !toast.isEmpty())
        QCOMPARE(m.in(u"acct-b"_qs, u"INBOX"_qs).size(), 2);
}

void tst_MailboxActions::moveToInboxClearsSnooze_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("snoozeKept");
    QTest::newRow("to the inbox: cleared") << int(FolderRole::inbox) << false;
    QTest::newRow("elsewhere: kept") << int(FolderRole::trash) << true;
}

void tst_MailboxActions::moveToInboxClearsSnooze()
{
    QFETCH(int, role);
    QFETCH(bool, snoozeKept);
    Mailboxes m;
    // An archived message, a7, is given a snooze time before being moved.
    MessageSummary archived = m.add(u"acct-a"_qs, u"Archive"_qs, 7);
    archived.snoozedUntil = 1'900'000'000;
    m.store->setMessage(archived);
    // role is either inbox or trash, per the row.
    m.store->move(QList<QString>{archived.id}, FolderRole(role), u"Moved"_qs);
    // The target folder follows the role: INBOX for the inbox row, Trash otherwise.
    const QList<MessageSummary> there = m.in(u"acct-a"_qs, role == int(FolderRole::inbox) ? u"INBOX"_qs : u"Trash"_qs);
    // The moved copy is the placeholder with UID 0, since the folder's other messages all have
    // real UIDs.
    const auto moved = std::find_if(there.cbegin(), there.cend(), [](const MessageSummary &s) { return s.uid == 0; });
    QVERIFY(moved != there.cend());
    // The snooze time is cleared only on a move into the inbox.
    QCOMPARE(moved->snoozedUntil.has_value(), snoozeKept);
}

void tst_MailboxActions::sampleAccountMovesLocally()
{
    Mailboxes m;
    QList<Account> accounts = m.store->accounts();
    // Marking Work as a demo account makes its moves purely local.
    accounts[0].isDemo = true;
    m.store->setAccounts(accounts);
    MessageBody body;
    body.text = u"Kept"_qs;
    // A stored body is used to show that a local move carries it to the new id.
    m.store->setBody(Mailboxes::a(2), body);
    m.store->move(QList<QString>{Mailboxes::a(2)}, FolderRole::archive, u"Archived"_qs);
    // The moved message keeps UID 2 and takes a real id in Archive instead of a pending
    // placeholder.
    const QString moved = Mailboxes::id(u"acct-a"_qs, u"Archive"_qs, 2);
    QCOMPARE(m.store->messages().value(moved).uid, 2u);
    QVERIFY(m.store->localState().pendingIDs().isEmpty());
    QCOMPARE(m.store->bodies().value(moved).text, u"Kept"_qs);
    // No engine was asked for, so the factory never ran.
    QVERIFY(m.engines.isEmpty());
    m.store->undoLast();
    // Undo brings the message back under its inbox id and drops the Archive one.
    QVERIFY(m.store->messages().contains(Mailboxes::a(2)));
    QVERIFY(!m.store->messages().contains(moved));
}

void tst_MailboxActions::sealedStoreMakesNoEngine()
{
    // With StoreReach::sealed every action below is expected to stay local.
    Mailboxes m(false, StoreReach::sealed);
    m.store->move(QList<QString>{Mailboxes::a(1)}, FolderRole::archive, u"Archived"_qs);
    m.store->trash(QList<QString>{Mailboxes::a(2)});
    // Moves a3 into Home's Lists, the last folder in Home's list, across accounts.
    m.store->move(QList<QString>{Mailboxes::a(3)}, m.store->folders().value(u"acct-b"_qs).last());
    // a1 and a2 left by archive and trash and a3 by the move, so two stay.
    QCOMPARE(m.in(u"acct-a"_qs, u"INBOX"_qs).size(), 2);
    // The cross-account move lands at once under Home's Lists with its subject.
    QCOMPARE(m.subjects(u"acct-b"_qs, u"Lists"_qs), QStringList{u"Subject 3"_qs});
    QCOMPARE(m.store->toast()->message, u"Moved to Lists"_qs);
    QVERIFY(m.engines.isEmpty());
    // Neither the fixture's factory nor the store's engine roster made an engine.
    QVERIFY(m.store->engineRoster().engines().isEmpty());
}

void tst_MailboxActions::trashActsPerMessage_data()
{
    QTest::addColumn<QList<int>>("inTrash");
    QTest::addColumn<QList<int>>("inInbox");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QStringList>("trashAfter");
    QTest::addColumn<int>("undoEntries");
    // Trash:8 is deleted for good and a1 is moved to Trash; only the move is counted and undoable,
    // and Trash ends with a1's placeholder and Trash:9.
    QTest::newRow("first in Trash, second not: each by its own folder")
        << QList<int>{8} << QList<int>{1} << u"Deleted 1 message"_qs << u"delete Trash:8; move INBOX:1 -> Trash"_qs
        << QStringList{u"Subject 1"_qs, u"Subject 9"_qs} << 1;
    QTest::newRow("first not in Trash, second in it") << QList<int>{} << QList<int>{2} << u"Deleted 1 message"_qs
                                                      << u"move INBOX:2 -> Trash"_qs
                                                      << QStringList{u"Subject 2"_qs, u"Subject 8"_qs, u"Subject 9"_qs}
                                                      << 1;
    // When every target is already in Trash nothing is undoable and the toast says for good with
    // the count.
    QTest::newRow("all in Trash: for good, no undo")
        << QList<int>{8, 9} << QList<int>{} << u"Deleted 2 for good"_qs << u"delete Trash:8,9"_qs << QStringList{}
        << 0;
    // A single message deleted for good gets the wording without a count.
    QTest::newRow("one in Trash") << QList<int>{9} << QList<int>{} << u"Deleted for good"_qs << u"delete Trash:9"_qs
                                  << QStringList{u"Subject 8"_qs} << 0;
}

void tst_MailboxActions::trashActsPerMessage()
{
    QFETCH(QList<int>, inTrash);
    QFETCH(QList<int>, inInbox);
    QFETCH(QString, toast);
    QFETCH(QString, calls);
    QFETCH(QStringList, trashAfter);
    QFETCH(int, undoEntries);
    Mailboxes m;
    // Trash starts with UIDs 8 and 9.
    m.add(u"acct-a"_qs, u"Trash"_qs, 8);
    m.add(u"acct-a"_qs, u"Trash"_qs, 9);
    QList<QString> ids;
    for (int uid : inTrash)
        ids.append(Mailboxes::id(u"acct-a"_qs, u"Trash"_qs, quint32(uid)));
    for (int uid : inInbox)
        ids.append(Mailboxes::a(quint32(uid)));
    // The selection holds the same ids, so a single-target row resolves to the same message.
    m.store->setSelectedIDs(QSet<QString>(ids.cbegin(), ids.cend()));
    // One target comes from the selection; several are given, so their order is known.
    m.store->trash(ids.size() == 1 ? std::nullopt : std::optional<QList<QString>>(ids));

    QCOMPARE(m.store->toast()->message, toast);
    // Every row shows the delete icon, whether or not anything was deleted for good.
    QCOMPARE(m.store->toast()->icon, u"delete-02"_qs);
    QStringList lines;
    for (const Call &call : m.calls(u"acct-a"_qs))
        lines.append(call.what + u" "_qs + call.detail);
    QCOMPARE(lines.join(u"; "), calls);
    // Trash contents by subject after the action, placeholders included.
    QCOMPARE(m.subjects(u"acct-a"_qs, u"Trash"_qs), trashAfter);
    QCOMPARE(m.store->undoStack().size(), undoEntries);
}

void tst_MailboxActions::deleteForeverConversation()
{
    // Conversations on, so one message can stand for its whole conversation.
    Mailboxes m(true);
    m.store->setSelection(MailboxSelection::folder(u"acct-a"_qs, u"Trash"_qs));
    // Trash:11 to 13 share a thread; Trash:14 stands alone.
    for (quint32 uid : {11, 12, 13})
        m.add(u"acct-a"_qs, u"Trash"_qs, uid, u"thread-t@fixture.example"_qs);
    m.add(u"acct-a"_qs, u"Trash"_qs, 14);
    // An archive first puts one entry on the undo stack, so the check below can show deleteForever
    // adds none.
    m.store->move(QList<QString>{Mailboxes::a(1)}, FolderRole::archive, u"Archived"_qs);
    // Spied after the archive, so only emissions from deleteForever would count.
    QSignalSpy badge(m.store.get(), &MailStore::dockBadge);
    const QString first = Mailboxes::id(u"acct-a"_qs, u"Trash"_qs, 11);
    m.store->open(first);
    // One id given, yet its whole conversation, 11 to 13, goes, counted as three.
    m.store->deleteForever({first});

    QCOMPARE(m.store->toast()->message, u"Deleted 3 for good"_qs);
    // No Undo action on a deletion for good.
    QCOMPARE(m.store->toast()->actionTitle, std::nullopt);
    QCOMPARE(m.store->toast()->seconds, 4.0);
    QCOMPARE(m.subjects(u"acct-a"_qs, u"Trash"_qs), QStringList{u"Subject 14"_qs});
    // The three UIDs reach the engine in one call for the Trash folder.
    QCOMPARE(m.calls(u"acct-a"_qs).last(), (Call{u"delete"_qs, u"Trash:11,12,13"_qs}));
    // Focus moves to the next row below, the one left in Trash.
    QCOMPARE(m.store->focusedID(), Mailboxes::id(u"acct-a"_qs, u"Trash"_qs, 14));
    // Deleting from Trash changes no badge.
    QCOMPARE(badge.size(), 0);
    // No undo entry: the undo that follows is the archive's.
    m.store->undoLast();
    QCOMPARE(m.store->toast()->message, u"Undid Archived"_qs);
    // Trash is untouched by that undo.
    QCOMPARE(m.subjects(u"acct-a"_qs, u"Trash"_qs), QStringList{u"Subject 14"_qs});

    // Nothing left below or above: focus and selection stay as they were.
    m.store->open(Mailboxes::id(u"acct-a"_qs, u"Trash"_qs, 14));
    // Trash:14 is now the only message in the shown folder.
    m.store->deleteForever({Mailboxes::id(u"acct-a"_qs, u"Trash"_qs, 14)});
    // One message deleted, so the toast has no count.
    QCOMPARE(m.store->toast()->message, u"Deleted for good"_qs);
    // With no other row left, focus stays on the removed id.
    QCOMPARE(m.store->focusedID(), Mailboxes::id(u"acct-a"_qs, u"Trash"_qs, 14));
}

void tst_MailboxActions::moveToChosenFolder_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<std::optional<QString>>("action");
    QTest::addColumn<int>("undoEntries");
    // Two Work messages to Work's Projects: toast with Undo and one undo entry.
    QTest::newRow("same account: undoable") << QStringList{Mailboxes::a(1), Mailboxes::a(2)} << u"Moved to Projects"_qs
                                            << std::optional<QString>(u"Undo"_qs) << 1;
    // Including a Home message still moves both but leaves no undo entry and no Undo action.
    QTest::newRow("one of another account: no undo")
        << QStringList{Mailboxes::a(1), Mailboxes::id(u"acct-b"_qs, u"INBOX"_qs, 1)} << u"Moved to Projects"_qs
        << std::optional<QString>() << 0;
    // The only target already sits in Projects, so no toast and no entry.
    QTest::newRow("all already there: nothing") << QStringList{Mailboxes::id(u"acct-a"_qs, u"Projects"_qs, 6)}
                                                << QString() << std::optional<QString>() << 0;
}

void tst_MailboxActions::moveToChosenFolder()
{
    QFETCH(QStringList, ids);
    QFETCH(QString, toast);
    QFETCH(std::optional<QString>, action);
    QFETCH(int, undoEntries);
    Mailboxes m;
    // Projects:6 is in place before the move.
    m.add(u"acct-a"_qs, u"Projects"_qs, 6);
    // Projects is the last folder in Work's list.
    const Folder projects = m.store->folders().value(u"acct-a"_qs).last();
    m.store->move(ids, projects);
    QCOMPARE(m.store->toast() ? m.store->toast()->message : QString(), toast);
    QCOMPARE(m.store->undoStack().size(), undoEntries);
    if (toast.isEmpty())
        return;
    QCOMPARE(m.store->toast()->actionTitle, action);
    QCOMPARE(m.store->toast()->icon, u"folder-transfer"_qs);
    // Projects holds p6 plus one message per id, the Home message included, since it lands in
    // Work's Projects too.
    QCOMPARE(m.in(u"acct-a"_qs, u"Projects"_qs).size(), 1 + ids.size());
    if (undoEntries) {
        QCOMPARE(m.store->undoStack().first().title, u"Move"_qs);
        m.store->undoLast();
        QCOMPARE(m.store->toast()->message, u"Undid Move"_qs);
        // Undo sends both Message-IDs, sorted by the fake, from Projects back to INBOX.
        QCOMPARE(m.calls(u"acct-a"_qs).last(),
                 (Call{u"moveBack"_qs, u"acct-a.1@fixture.example,acct-a.2@fixture.example Projects -> INBOX"_qs}));
    }
}

void tst_MailboxActions::copyAcrossAccounts_data()
{
    QTest::addColumn<bool>("seen");
    QTest::addColumn<std::optional<QString>>("fetchFails");
    QTest::addColumn<QString>("appended");
    // A read message is appended with the \Seen flag.
    QTest::newRow("read: appended with \\Seen") << true << std::optional<QString>() << u"Lists (\\Seen)"_qs;
    // Unread and starred gives empty parentheses: the star is not passed as an append flag.
    QTest::newRow("unread and starred: no flags") << false << std::optional<QString>() << u"Lists ()"_qs;
    // The download fails at the source, so the message returns and nothing reaches Home.
    QTest::newRow("gone at the source: back where it was")
        << true << std::optional<QString>(u"The message is no longer on the server."_qs) << QString();
}

void tst_MailboxActions::copyAcrossAccounts()
{
    QFETCH(bool, seen);
    QFETCH(std::optional<QString>, fetchFails);
    QFETCH(QString, appended);
    Mailboxes m;
    MessageSummary message = m.store->messages().value(Mailboxes::a(2));
    // seen and flagged are set opposite, so the starred state is checked against the row's seen
    // value.
    message.seen = seen;
    message.flagged = !seen;
    m.store->setMessage(message);
    const Folder lists = m.store->folders().value(u"acct-b"_qs).last();
    // Asking the roster for Work's engine runs the factory now, so fetchFails can be set on it
    // before the move starts the download.
    m.store->engineRoster().engine(u"acct-a"_qs);
    m.engines.value(u"acct-a"_qs)->fetchFails = fetchFails;
    // The target is Home's Lists, so this move crosses accounts.
    m.store->move({message.id}, lists);

    // At once: gone from Work, a placeholder in Home's folder with every field kept.
    QVERIFY(!m.store->messages().contains(message.id));
    // One placeholder with UID 0 in Home's Lists, the flagged value carried over.
    const QList<MessageSummary> copies = m.in(u"acct-b"_qs, u"Lists"_qs);
    QCOMPARE(copies.size(), 1);
    QVERIFY(copies.first().id.startsWith(u"pending-"));
    QCOMPARE(copies.first().uid, 0u);
    QCOMPARE(copies.first().flagged, !seen);
    QVERIFY(m.store->localState().pendingIDs().contains(copies.first().id));

    if (fetchFails) {
        // QTRY_VERIFY runs the event loop until the download's suspension ends and the failure
        // comes back, up to its default timeout.
        QTRY_VERIFY(m.store->messages().contains(message.id));
        // The failure takes the placeholder out of Home's folder again.
        QVERIFY(m.in(u"acct-b"_qs, u"Lists"_qs).isEmpty());
        QCOMPARE(m.store->toast()->message, u"Couldn't move it: The message is no longer on the server."_qs);
        QCOMPARE(m.store->toast()->icon, u"alert-circle"_qs);
        // Work logged only the download, no delete, and Home was never called.
        QCOMPARE(m.calls(u"acct-a"_qs, true), (QList<Call>{{u"fetch"_qs, u"2"_qs}}));
        QVERIFY(m.calls(u"acct-b"_qs).isEmpty());
        return;
    }
    // Waits for both Home calls to appear: the append, then the sync.
    QTRY_COMPARE(m.calls(u"acct-b"_qs).size(), 2);
    QCOMPARE(m.calls(u"acct-b"_qs).first().what, u"append"_qs);
    // Only the folder and flags part is matched; the byte count after the space depends on the raw
    // data.
    QVERIFY(m.calls(u"acct-b"_qs).first().detail.startsWith(appended + u" "_qs));
    // After the append Home syncs only the target folder.
    QCOMPARE(m.calls(u"acct-b"_qs).last(), (Call{u"sync"_qs, u"Lists"_qs}));
    // Deleted for good at the source, not moved to its Trash.
    QCOMPARE(m.calls(u"acct-a"_qs, true), (QList<Call>{{u"fetch"_qs, u"2"_qs}, {u"delete"_qs, u"INBOX:2"_qs}}));
    // Success shows the same wording as the sealed store's cross-account move.
    QCOMPARE(m.store->toast()->message, u"Moved to Lists"_qs);
}

// A placeholder has nothing on its server yet: it stays, and the user is asked to wait.
void tst_MailboxActions::placeholderStaysInItsAccount()
{
    Mailboxes m;
    // The archive leaves a placeholder, the only message in Work's Archive.
    m.store->move(QList<QString>{Mailboxes::a(1)}, FolderRole::archive, u"Archived"_qs);
    const QString placeholder = m.in(u"acct-a"_qs, u"Archive"_qs).first().id;
    const Folder lists = m.store->folders().value(u"acct-b"_qs).last();
    // The target is Home's Lists, a move across accounts.
    m.store->move({placeholder}, lists);
    QVERIFY(m.store->messages().contains(placeholder));
    QVERIFY(m.in(u"acct-b"_qs, u"Lists"_qs).isEmpty());
    QCOMPARE(m.store->toast()->message, u"This message is still syncing. Move it again once it has synced."_qs);
    // The one call is the earlier archive; the refused move added none.
    QCOMPARE(m.calls(u"acct-a"_qs).size(), 1);
    QVERIFY(m.calls(u"acct-b"_qs).isEmpty());

    // Within its own account it moves locally only.
    m.store->move({placeholder}, m.store->folders().value(u"acct-a"_qs).last());
    QCOMPARE(m.subjects(u"acct-a"_qs, u"Projects"_qs), QStringList{u"Subject 1"_qs});
    // Still one call: the move stayed local.
    QCOMPARE(m.calls(u"acct-a"_qs).size(), 1);
    m.store->undoLast();
    // Undo brings it back to Archive, again without a server call.
    QCOMPARE(m.subjects(u"acct-a"_qs, u"Archive"_qs), QStringList{u"Subject 1"_qs});
    QCOMPARE(m.calls(u"acct-a"_qs).size(), 1);
}

void tst_MailboxActions::dockBadgeFollowsUnreadInboxes()
{
    Mailboxes m;
    QSignalSpy badge(m.store.get(), &MailStore::dockBadge);
    // Seven unread inbox messages in the two accounts; archiving two leaves five.
    m.store->move(QList<QString>{Mailboxes::a(1), Mailboxes::a(2)}, FolderRole::archive, u"Archived"_qs);
    // takeFirst removes the emission it reads, so each later check sees the next one.
    QCOMPARE(badge.takeFirst().first().toInt(), 5);
    m.store->undoLast();
    // Undo restores the two, back to seven.
    QCOMPARE(badge.takeFirst().first().toInt(), 7);
    // Marks every stored message read; the last argument is false here, unlike the true used in
    // flagChanges.
    m.store->setSeen(m.store->messages().keys(), true, false);
    // The badge is updated by an explicit call here, and it then reports zero.
    m.store->updateDockBadge();
    QCOMPARE(badge.takeFirst().first().toInt(), 0);
}

namespace {

// Work's inbox with mail from three senders, one of them at a subdomain, one archived message and
// Spam holding mail of a sender blocked before.
struct Senders : Mailboxes {
    // grouping goes straight to the base fixture.
    explicit Senders(bool grouping = false) : Mailboxes(grouping)
    {
        QList<Folder> work = store->folders().value(u"acct-a"_qs);
        // Adds a spam folder to Work, as roleMoves does.
        work.append(StoreFixtures::folder(u"acct-a"_qs, u"Junk"_qs, FolderRole::spam));
        store->accountDirectory().setFolderList(u"acct-a"_qs, work);
        // a1 has the same address as a2 in other letter case, so address matching can be checked
        // without regard to case.
        from(Mailboxes::a(1), u"Pat@Shop.example"_qs);
        from(Mailboxes::a(2), u"pat@shop.example"_qs);
        from(Mailboxes::a(3), u"lee@shop.example"_qs);
        // a4 is at a subdomain, which whole-domain blocks leave out.
        from(Mailboxes::a(4), u"sam@news.shop.example"_qs);
        // The archived message a7 shares a2's sender; blocking leaves it in Archive.
        from(add(u"acct-a"_qs, u"Archive"_qs, 7).id, u"pat@shop.example"_qs);
        // Junk:8 shares a3's sender and stands for mail moved to Spam before the test.
        from(add(u"acct-a"_qs, u"Junk"_qs, 8).id, u"lee@shop.example"_qs);
    }
    void from(const QString &id, const QString &address)
    {
        // Reads the stored message, replaces only its sender address and stores it back.
        MessageSummary message = store->messages().value(id);
        message.from.email = address;
        store->setMessage(message);
    }
};

} // namespace

void tst_MailboxActions::blockSender_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("wholeDomain");
    QTest::addColumn<QList<QString>>("entries");
    QTest::addColumn<QStringList>("spam");
    QTest::addColumn<QString>("logged");
    // The address is typed in capitals: the entry is lower-cased, a1 and a2 both move, and the log
    // keeps the address as typed.
    QTest::newRow("address in capitals: stored lower-cased, every case moved")
        << u"PAT@shop.example"_qs << false << QList<QString>{u"pat@shop.example"_qs}
        << QStringList{u"Subject 1"_qs, u"Subject 2"_qs, u"Subject 8"_qs} << u"Blocked PAT@shop.example"_qs;
    // Blocking a domain from a full address stores the bare domain with a leading @; a3 moves with
    // a1 and a2, the subdomain a4 does not.
    QTest::newRow("whole domain: not its subdomain")
        << u"Lee@Shop.example"_qs << true << QList<QString>{u"@shop.example"_qs}
        << QStringList{u"Subject 1"_qs, u"Subject 2"_qs, u"Subject 3"_qs, u"Subject 8"_qs}
        << u"Blocked everyone at shop.example"_qs;
    // A bare domain gives the same entry as the address form.
    QTest::newRow("bare domain") << u"shop.example"_qs << true << QList<QString>{u"@shop.example"_qs}
                                 << QStringList{u"Subject 1"_qs, u"Subject 2"_qs, u"Subject 3"_qs, u"Subject 8"_qs}
                                 << u"Blocked everyone at shop.example"_qs;
    // An address with no inbox mail is still stored and logged, with no move and no toast.
    QTest::newRow("no inbox mail: no move, no toast") << u"nobody@else.example"_qs << false
                                                      << QList<QString>{u"nobody@else.example"_qs}
                                                      << QStringList{u"Subject 8"_qs} << u"Blocked nobody@else.example"_qs;
    // An empty address and a bare @ add nothing and log nothing.
    QTest::newRow("no address: nothing blocked or logged")
        << QString() << false << QList<QString>{} << QStringList{u"Subject 8"_qs} << QString();
    QTest::newRow("no domain: nothing blocked or logged")
        << u"@"_qs << true << QList<QString>{} << QStringList{u"Subject 8"_qs} << QString();
}

void tst_MailboxActions::blockSender()
{
    QFETCH(QString, address);
    QFETCH(bool, wholeDomain);
    QFETCH(QList<QString>, entries);
    QFETCH(QStringList, spam);
    QFETCH(QString, logged);
    Senders m;
    // A message without a sender address, which an empty entry would cover.
    m.from(Mailboxes::a(5), QString());
    // Called twice: the entry list must still hold one entry, while the log gets two items.
    m.store->organiser().blockSender(address, wholeDomain);
    m.store->organiser().blockSender(address, wholeDomain);
    QCOMPARE(m.store->settings().blockedSenders, entries);
    // Expected Spam contents always include Junk:8, which was there before.
    QCOMPARE(m.subjects(u"acct-a"_qs, u"Junk"_qs), spam);
    // Archived mail stays where it is.
    QCOMPARE(m.subjects(u"acct-a"_qs, u"Archive"_qs), QStringList{u"Subject 7"_qs});
    if (logged.isEmpty()) {
        QVERIFY(std::none_of(m.store->activity().cbegin(), m.store->activity().cend(),
                             [](const ActivityItem &item) { return item.kind == ActivityItem::Kind::blocked; }));
        QVERIFY(!m.store->toast());
        return;
    }
    // The newest activity item comes first.
    QCOMPARE(m.store->activity().first().title, logged);
    QCOMPARE(m.store->activity().first().detail, u"Their mail goes to Spam."_qs);
    QCOMPARE(m.store->activity().first().kind, ActivityItem::Kind::blocked);
    // Blocking again adds no entry to the list but logs again.
    QCOMPARE(std::count_if(m.store->activity().cbegin(), m.store->activity().cend(),
                           [](const ActivityItem &item) { return item.kind == ActivityItem::Kind::blocked; }),
             2);
    // The second call finds no inbox mail left to move.
    const qsizetype moved = spam.size() - 1;
    // The second block finds nothing to move, so at most one entry comes from the first call.
    QCOMPARE(m.store->undoStack().size(), moved ? 1 : 0);
    if (moved) {
        QCOMPARE(m.store->undoStack().first().title, u"Blocked and moved to Spam"_qs);
        QCOMPARE(m.store->toast()->message, u"Blocked and moved to Spam %1 messages"_qs.arg(moved));
    } else {
        QVERIFY(!m.store->toast());
    }
    // Blocking ignores letter case: an upper-case form of the address, or any address at the
    // domain, counts as blocked.
    QVERIFY(m.store->organiser().isBlocked(wholeDomain ? u"ANYONE@SHOP.EXAMPLE"_qs : address.toUpper()));
    // The subdomain sender is not blocked in any row.
    QVERIFY(!m.store->organiser().isBlocked(u"sam@news.shop.example"_qs));
}

void tst_MailboxActions::unblock_data()
{
    QTest::addColumn<QStringList>("unblocked");
    QTest::addColumn<QList<QString>>("left");
    QTest::addColumn<QStringList>("inbox");
    QTest::newRow("address while its domain stays blocked: nothing back")
        << QStringList{u"pat@shop.example"_qs} << QList<QString>{u"@shop.example"_qs} << QStringList{u"Subject 5"_qs};
    QTest::newRow("then the domain: everyone there back, earlier Spam too")
        << QStringList{u"pat@shop.example"_qs, u"@shop.example"_qs} << QList<QString>{}
        << QStringList{u"Subject 1"_qs, u"Subject 2"_qs, u"Subject 3"_qs, u"Subject 4"_qs, u"Subject 5"_qs,
                       u"Subject 8"_qs};
    QTest::newRow("other letter case: no entry removed, nothing back")
        << QStringList{u"@SHOP.example"_qs} << QList<QString>{u"pat@shop.example"_qs, u"@shop.example"_qs}
        << QStringList{u"Subject 5"_qs};
}

void tst_MailboxActions::unblock()
{
    QFETCH(QStringList, unblocked);
    QFETCH(QList<QString>, left);
    QFETCH(QStringList, inbox);
    Senders m;
    // Entries after setup are the address first, then @shop.example.
    m.store->organiser().blockSender(u"pat@shop.example"_qs, false);
    // Blocking the domain moves a1, a2 and a3 to Spam; a5 stays in the inbox.
    m.store->organiser().blockSender(u"lee@shop.example"_qs, true);
    // a4 is given a sender at the blocked domain and moved to Spam by hand, which the second row
    // expects back.
    m.from(Mailboxes::a(4), u"sam@shop.example"_qs);
    m.store->move(QList<QString>{Mailboxes::a(4)}, FolderRole::spam, u"Moved to Spam"_qs);
    for (const QString &entry : unblocked)
        m.store->organiser().unblock(entry);
    QCOMPARE(m.store->settings().blockedSenders, left);
    // Inbox subjects after the unblocks; a5 is there in every row.
    QCOMPARE(m.subjects(u"acct-a"_qs, u"INBOX"_qs), inbox);
}

void tst_MailboxActions::acceptSender()
{
    Senders m;
    // a1, a2, a3 and Home's b1 are marked as from a new sender.
    for (const QString &id : {Mailboxes::a(1), Mailboxes::a(2), Mailboxes::a(3), Mailboxes::id(u"acct-b"_qs, u"INBOX"_qs, 1)}) {
        MessageSummary message = m.store->messages().value(id);
        message.isNewSender = true;
        m.store->setMessage(message);
    }
    // b1's sender is the same address in other letters, in the other account.
    m.from(Mailboxes::id(u"acct-b"_qs, u"INBOX"_qs, 1), u"PAT@shop.example"_qs);
    // Accepted with mixed case, stored lower-case, and every message from that address in either
    // account loses the mark, while a3 from another sender keeps it.
    m.store->organiser().acceptSender(u"Pat@shop.EXAMPLE"_qs);
    QVERIFY(m.store->userCollections().knownSenders().contains(u"pat@shop.example"_qs));
    QVERIFY(!m.store->messages().value(Mailboxes::a(1)).isNewSender);
    QVERIFY(!m.store->messages().value(Mailboxes::a(2)).isNewSender);
    QVERIFY(!m.store->messages().value(Mailboxes::id(u"acct-b"_qs, u"INBOX"_qs, 1)).isNewSender);
    QVERIFY(m.store->messages().value(Mailboxes::a(3)).isNewSender);
    // Accepting is not undoable and shows no toast.
    QVERIFY(m.store->undoStack().isEmpty());
    QVERIFY(!m.store->toast());
}

void tst_MailboxActions::blockedArrival_data()
{
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<QStringList>("senders"); // of the arrivals 20, 21 and 22, newest first
    QTest::addColumn<bool>("threaded");       // 20 and 21 are one conversation
    QTest::addColumn<QList<int>>("toSpam");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QList<int>>("announced");
    QTest::addColumn<QString>("lastCall");
    const QString blocked = u"ann@shop.example"_qs, friendly = u"friend@else.example"_qs;
    // 20 and 21 from a blocked sender go to Spam together in one toast and one move; only 22 is
    // announced.
    QTest::newRow("a blocked sender's mail arriving during a multi-selection leaves selection and undo stack alone")
        << false << QStringList{blocked, blocked, friendly} << false << QList<int>{20, 21} << u"Blocked 2 messages"_qs
        << QList<int>{22} << u"move INBOX:20,21 -> Junk"_qs;
    // With conversations on, 21 shares 20's thread yet is friendly: only 20 moves.
    QTest::newRow("conversations on: the rest of the conversation stays")
        << true << QStringList{blocked, friendly, friendly} << true << QList<int>{20} << u"Blocked 1 message"_qs
        << QList<int>{21, 22} << u"move INBOX:20 -> Junk"_qs;
    // Nothing is blocked: the toast and last call left are those of the setup's trash of a5, which
    // still has Undo.
    QTest::newRow("nothing blocked: all announced, no toast")
        << false << QStringList{friendly, friendly, friendly} << false << QList<int>{} << u"Deleted 1 message"_qs
        << QList<int>{20, 21, 22} << u"move INBOX:5 -> Trash"_qs;
}

// Mail of a blocked sender that arrives in the background is moved by the system, not by the user: one
// toast without Undo for the batch, and the user's undo stack, selection and focus stay as they were.
void tst_MailboxActions::blockedArrival()
{
    QFETCH(bool, grouping);
    QFETCH(QStringList, senders);
    QFETCH(bool, threaded);
    QFETCH(QList<int>, toSpam);
    QFETCH(QString, toast);
    QFETCH(QList<int>, announced);
    QFETCH(QString, lastCall);
    Senders m(grouping);
    // Blocks the whole domain up front, which moves a1, a2 and a3 to Spam before any arrival.
    m.store->organiser().blockSender(u"@shop.example"_qs, true);
    // A user action whose undo entry must stay the newest after the arrivals.
    m.store->move(QList<QString>{Mailboxes::a(5)}, FolderRole::trash, u"Deleted"_qs);
    const QString b1 = Mailboxes::id(u"acct-b"_qs, u"INBOX"_qs, 1), b2 = Mailboxes::id(u"acct-b"_qs, u"INBOX"_qs, 2);
    // Focus and a two-message selection sit in Home, away from where the arrivals land.
    m.store->open(b1);
    m.store->setSelectedIDs({b1, b2});
    const qsizetype undoEntries = m.store->undoStack().size();
    // Spied before arrival, so the one newMail emission carries the announced batch.
    QSignalSpy told(m.store.get(), &MailStore::newMail);

    QList<MessageSummary> arrived;
    for (quint32 uid : {20, 21, 22}) {
        // In the threaded row 20 and 21 share a thread and 22 does not.
        const bool inThread = threaded && uid != 22;
        MessageSummary message = m.add(u"acct-a"_qs, u"INBOX"_qs, uid, inThread ? u"t@fixture.example"_qs : QString());
        // Arrival 20 takes the first sender in the row, 21 the second and 22 the third.
        message.from.email = senders[qsizetype(uid - 20)];
        m.store->setMessage(message);
        arrived.append(message);
    }
    // The whole batch is handed over in one call.
    m.store->arrivals().arrived(arrived);

    // The base Spam set from the setup block plus Junk:8 from before; the row's moved arrivals are
    // added.
    QStringList spam{u"Subject 1"_qs, u"Subject 2"_qs, u"Subject 3"_qs, u"Subject 8"_qs};
    for (int uid : toSpam)
        spam.append(u"Subject %1"_qs.arg(uid));
    spam.sort();
    QCOMPARE(m.subjects(u"acct-a"_qs, u"Junk"_qs), spam);
    QCOMPARE(m.store->toast()->message, toast);
    // An Undo action shows only in the row where nothing was blocked, since that toast is still
    // the user's own trash.
    QCOMPARE(m.store->toast()->actionTitle, toSpam.isEmpty() ? std::optional<QString>(u"Undo"_qs) : std::nullopt);
    QCOMPARE(m.store->undoStack().size(), undoEntries);
    QCOMPARE(m.store->undoStack().last().title, u"Deleted"_qs);
    QCOMPARE(m.store->focusedID(), b1);
    QCOMPARE(m.store->selectedIDs(), (QSet<QString>{b1, b2}));
    // The last call on Work's engine, rendered as what and detail.
    QCOMPARE(m.calls(u"acct-a"_qs).last().what + u" "_qs + m.calls(u"acct-a"_qs).last().detail, lastCall);
    QCOMPARE(told.size(), 1);
    QList<int> toldUIDs;
    // The signal's first argument carries the announced messages; blocked arrivals are not among
    // them.
    for (const MessageSummary &message : told.first().first().value<QList<MessageSummary>>())
        toldUIDs.append(int(message.uid));
    QCOMPARE(toldUIDs, announced);
}

namespace {

// The flag changes each account's engine was handed, in order: "\\Seen+ INBOX:1,3; ...".
Shown flagCalls(const Mailboxes &m)
{
    // Each account with at least one flags call gets a line; accounts without any are left out, so
    // an empty result means no flag call anywhere.
    Shown shown;
    for (auto engine = m.engines.cbegin(); engine != m.engines.cend(); ++engine) {
        QStringList lines;
        for (const Call &call : (*engine)->calls)
            if (call.what == u"flags")
                lines.append(call.detail);
        if (!lines.isEmpty())
            shown.insert(engine.key(), lines.join(u"; "_qs));
    }
    return shown;
}

// Fixture names of messages: "a1".."a5" in Work's inbox, "b1" in Home's, "p6" in Work's Projects.
QString named(const QString &name)
{
    // Everything after the first character is read as the UID: a3 gives 3, p6 gives 6.
    const quint32 uid = name.mid(1).toUInt();
    if (name.startsWith(u'b'))
        return Mailboxes::id(u"acct-b"_qs, u"INBOX"_qs, uid);
    if (name.startsWith(u'p'))
        return Mailboxes::id(u"acct-a"_qs, u"Projects"_qs, uid);
    // A name with another first letter comes back unchanged, so nope stays an unknown id.
    return name.startsWith(u'a') ? Mailboxes::a(uid) : name;
}

QList<QString> namedAll(const QStringList &names)
{
    // Keeps the order of names, so target order reaches the store.
    QList<QString> ids;
    for (const QString &name : names)
        ids.append(named(name));
    return ids;
}

} // namespace

void tst_MailboxActions::flagChanges_data()
{
    QTest::addColumn<bool>("star");          // else the read state
    QTest::addColumn<QStringList>("before"); // the messages whose flag is on at first
    QTest::addColumn<bool>("value");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<Shown>("calls");
    QTest::addColumn<QString>("title"); // empty: nothing happens at all
    // a2 is already read, so only a1 and a3 are sent, as one call for INBOX.
    QTest::newRow("read, one of three already: the other two change")
        << false << QStringList{u"a2"_qs} << true << QStringList{u"a1"_qs, u"a2"_qs, u"a3"_qs}
        << Shown{{u"acct-a"_qs, u"\\Seen+ INBOX:1,3"_qs}} << u"Mark as Read"_qs;
    QTest::newRow("unread") << false << QStringList{u"a1"_qs, u"a2"_qs} << false << QStringList{u"a2"_qs}
                            << Shown{{u"acct-a"_qs, u"\\Seen- INBOX:2"_qs}} << u"Mark as Unread"_qs;
    // Work's two folders share one call with each folder listed; Home gets its own call.
    QTest::newRow("star: two folders one call, two accounts two calls")
        << true << QStringList{} << true << QStringList{u"a1"_qs, u"p6"_qs, u"b1"_qs}
        << Shown{{u"acct-a"_qs, u"\\Flagged+ INBOX:1 Projects:6"_qs}, {u"acct-b"_qs, u"\\Flagged+ INBOX:1"_qs}}
        << u"Star"_qs;
    QTest::newRow("unstar") << true << QStringList{u"a1"_qs, u"a3"_qs} << false
                            << QStringList{u"a1"_qs, u"a2"_qs, u"a3"_qs}
                            << Shown{{u"acct-a"_qs, u"\\Flagged- INBOX:1,3"_qs}} << u"Unstar"_qs;
    // a1 is already read and nope is unknown: no call, no save, no undo entry.
    QTest::newRow("already so, or unknown: nothing at all")
        << false << QStringList{u"a1"_qs} << true << QStringList{u"a1"_qs, u"nope"_qs} << Shown{} << QString();
}

// Read state and stars change here at once and reach each account's engine grouped by folder; undo
// restores exactly what changed, and only the read state touches the Dock badge.
void tst_MailboxActions::flagChanges()
{
    QFETCH(bool, star);
    QFETCH(QStringList, before);
    QFETCH(bool, value);
    QFETCH(QStringList, ids);
    QFETCH(Shown, calls);
    QFETCH(QString, title);
    Mailboxes m;
    // p6 is needed by the star row.
    m.add(u"acct-a"_qs, u"Projects"_qs, 6);
    // A pointer to member picks the star or the read field, so one body serves both kinds of row.
    bool MessageSummary::*field = star ? &MessageSummary::flagged : &MessageSummary::seen;
    const QList<QString> on = namedAll(before);
    QHash<QString, bool> initial;
    // Each message is taken by value, set, stored and its starting value kept for the undo check.
    for (MessageSummary message : m.store->messages()) {
        message.*field = on.contains(message.id);
        m.store->setMessage(message);
        initial.insert(message.id, message.*field);
    }
    // Saving now makes savePending false, so a true afterwards shows the action itself changed
    // data.
    m.store->saveNow();
    QVERIFY(!m.store->savePending());
    // Spied after the setup, so setup changes are not counted.
    QSignalSpy badge(m.store.get(), &MailStore::dockBadge);

    if (star)
        m.store->organiser().setFlagged(namedAll(ids), value, true);
    else
        m.store->setSeen(namedAll(ids), value, true);
    QCOMPARE(flagCalls(m), calls);
    // Only a read-state change that did something emits the badge signal.
    QCOMPARE(badge.size(), !star && !title.isEmpty() ? 1 : 0);
    QCOMPARE(m.store->savePending(), !title.isEmpty());
    QVERIFY(!m.store->toast());
    if (title.isEmpty()) {
        QVERIFY(m.store->undoStack().isEmpty());
        return;
    }
    // Unknown ids have no starting value and are skipped.
    for (const QString &id : namedAll(ids))
        if (initial.contains(id))
            QCOMPARE(m.store->messages().value(id).*field, value);
    QCOMPARE(m.store->undoStack().size(), 1);
    QCOMPARE(m.store->undoStack().last().title, title);

    m.store->undoLast();
    QCOMPARE(m.store->toast()->message, u"Undid "_qs + title);
    QVERIFY(m.store->undoStack().isEmpty());
    for (auto entry = initial.cbegin(); entry != initial.cend(); ++entry)
        QCOMPARE(m.store->messages().value(entry.key()).*field, entry.value());
    // The same messages go back on their servers.
    const QString sign = value ? u"+"_qs : u"-"_qs, back = value ? u"-"_qs : u"+"_qs;
    for (auto entry = calls.cbegin(); entry != calls.cend(); ++entry)
        QCOMPARE(flagCalls(m).value(entry.key()), entry.value() + u"; "_qs + QString(entry.value()).replace(sign, back));
}

void tst_MailboxActions::markAllRead_data()
{
    QTest::addColumn<QList<int>>("read"); // of Work's inbox, which the list shows
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("calls");
    // a1 and a4 are read, so a2, a3 and a5 are marked and sent in one call.
    QTest::newRow("three unread: counted, undoable")
        << QList<int>{1, 4} << u"Marked 3 as read"_qs << u"\\Seen+ INBOX:2,3,5"_qs;
    // Nothing to mark: a notice with the same icon, no call and no undo.
    QTest::newRow("everything read: no undo") << QList<int>{1, 2, 3, 4, 5} << u"Everything here is read"_qs
                                              << QString();
}

void tst_MailboxActions::markAllRead()
{
    QFETCH(QList<int>, read);
    QFETCH(QString, toast);
    QFETCH(QString, calls);
    Mailboxes m;
    for (int uid : read)
        m.store->setSeen({Mailboxes::a(quint32(uid))}, true, false);
    const QString earlier = flagCalls(m).value(u"acct-a"_qs);
    // Acts on the shown list, Work's inbox.
    m.store->organiser().markAllRead();

    QCOMPARE(m.store->toast()->message, toast);
    QCOMPARE(m.store->toast()->icon, u"tick-double-02"_qs);
    QCOMPARE(m.store->toast()->seconds, 4.0);
    // New calls are compared as appended to earlier ones.
    QCOMPARE(flagCalls(m).value(u"acct-a"_qs), calls.isEmpty() ? earlier : earlier + u"; "_qs + calls);
    for (quint32 uid = 1; uid <= 5; ++uid)
        QVERIFY(m.store->messages().value(Mailboxes::a(uid)).seen);
    // Home's inbox is not in the list and stays unread.
    QVERIFY(!m.store->messages().value(Mailboxes::id(u"acct-b"_qs, u"INBOX"_qs, 1)).seen);
    if (calls.isEmpty()) {
        QCOMPARE(m.store->toast()->actionTitle, std::nullopt);
        QVERIFY(m.store->undoStack().isEmpty());
        return;
    }
    QCOMPARE(m.store->undoStack().last().title, u"Mark as Read"_qs);
    // The toast's Undo action performs the undo.
    m.store->toast()->action();
    QCOMPARE(m.store->toast()->message, u"Undid Mark as Read"_qs);
    for (quint32 uid = 1; uid <= 5; ++uid)
        QCOMPARE(m.store->messages().value(Mailboxes::a(uid)).seen, read.contains(int(uid)));
}

void tst_MailboxActions::createLabel_data()
{
    QTest::addColumn<int>("existing"); // labels "Label 0".. made before, without a colour
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<quint32>>("color");
    QTest::addColumn<QString>("givenName");
    QTest::addColumn<quint32>("givenColor");
    QTest::addColumn<int>("count");
    const std::optional<quint32> none;
    // With no labels, a label without a colour gets the first preset.
    QTest::newRow("first: the first preset") << 0 << u"Trips"_qs << none << u"Trips"_qs << 0x0A84FFu << 1;
    QTest::newRow("second: the second preset") << 1 << u"Trips"_qs << none << u"Trips"_qs << 0x30A46Cu << 2;
    // Nine labels already exist; the tenth wraps back to the first preset.
    QTest::newRow("tenth: the presets start again") << 9 << u"Trips"_qs << none << u"Trips"_qs << 0x0A84FFu << 10;
    // A given colour is used and the name is kept with its spaces.
    QTest::newRow("colour given, name kept as typed")
        << 2 << u" trips "_qs << std::optional<quint32>(0x123456) << u" trips "_qs << 0x123456u << 3;
    // LABEL 1 matches Label 1 regardless of letter case: the existing label is returned with its
    // colour, the second preset since it was made second, and the count stays 3.
    QTest::newRow("same name in other letters: the existing label, colour ignored")
        << 3 << u"LABEL 1"_qs << std::optional<quint32>(0x123456) << u"Label 1"_qs << 0x30A46Cu << 3;
}

void tst_MailboxActions::createLabel()
{
    QFETCH(int, existing);
    QFETCH(QString, name);
    QFETCH(std::optional<quint32>, color);
    QFETCH(QString, givenName);
    QFETCH(quint32, givenColor);
    QFETCH(int, count);
    Mailboxes m;
    // Clears any labels the store started with, so presets count from the first.
    m.store->setLabels({});
    for (int i = 0; i < existing; ++i)
        m.store->organiser().createLabel(u"Label %1"_qs.arg(i));
    // Saving here leaves savePending to show only the last call's effect.
    m.store->saveNow();
    const MailLabel label = m.store->organiser().createLabel(name, color);
    QCOMPARE(label.name, givenName);
    QCOMPARE(label.colorHex, givenColor);
    QCOMPARE(m.store->labels().size(), count);
    QVERIFY(m.store->labels().contains(label));
    // A label found again is not a change.
    QCOMPARE(m.store->savePending(), count > existing);
}

void tst_MailboxActions::toggleLabel_data()
{
    QTest::addColumn<QList<int>>("before"); // Work's inbox messages carrying the label
    QTest::addColumn<QList<int>>("targets");
    QTest::addColumn<QList<int>>("after");
    // a3 and a4 are one conversation.
    QTest::newRow("some carry it: put on all, and on their conversations")
        << QList<int>{3} << QList<int>{3, 1} << QList<int>{1, 3, 4};
    QTest::newRow("every target carries it: taken off whole conversations")
        << QList<int>{1, 3, 4} << QList<int>{1, 3} << QList<int>{};
    // a1 and a3 carry it, a4 does not; the targets alone decide, so it comes off all three.
    QTest::newRow("decided on the targets alone, not their conversations")
        << QList<int>{1, 3} << QList<int>{1, 3} << QList<int>{};
    // An empty selection changes nothing: a2 keeps its label.
    QTest::newRow("no targets: nothing labelled") << QList<int>{2} << QList<int>{} << QList<int>{2};
}

void tst_MailboxActions::toggleLabel()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, targets);
    QFETCH(QList<int>, after);
    Mailboxes m;
    // a3 and a4 are put into one conversation before the label exists.
    m.add(u"acct-a"_qs, u"INBOX"_qs, 3, u"thread-34@fixture.example"_qs);
    m.add(u"acct-a"_qs, u"INBOX"_qs, 4, u"thread-34@fixture.example"_qs);
    const QString label = m.store->organiser().createLabel(u"Trips"_qs).id;
    // Puts the label on each message that carries it at the start.
    for (int uid : before)
        m.store->organiser().setLabel(label, true, {Mailboxes::a(quint32(uid))});
    // Put on twice, it is there once.
    m.store->organiser().setLabel(label, true, {Mailboxes::a(2)});
    // a2 is labelled and then unlabelled, so it ends without the label.
    m.store->organiser().setLabel(label, false, {Mailboxes::a(2)});
    for (int uid : before)
        m.store->organiser().setLabel(label, true, {Mailboxes::a(quint32(uid))});
    // Conversations are turned on only after labelling, so the setup labels single messages.
    m.store->changeSettings([](AppSettings &settings) { settings.groupConversations = true; });
    m.store->saveNow();

    QList<QString> ids;
    for (int uid : targets)
        ids.append(Mailboxes::a(quint32(uid)));
    m.store->setSelectedIDs(QSet<QString>(ids.cbegin(), ids.cend()));
    // No ids given: the selection set above is the target.
    m.store->organiser().toggleLabel(label, std::nullopt);

    QList<int> labelled;
    for (quint32 uid = 1; uid <= 5; ++uid) {
        const QList<QString> labels = m.store->messages().value(Mailboxes::a(uid)).labelIDs;
        // The label is never listed twice on one message.
        QVERIFY(labels.count(label) <= 1);
        if (labels.contains(label))
            labelled.append(int(uid));
        // The locally stored entry for each message holds the same labels as the message.
        QCOMPARE(m.store->localState().entry(m.store->messages().value(Mailboxes::a(uid))).labels, labels);
    }
    QCOMPARE(labelled, after);
    QVERIFY(m.store->savePending());
    QVERIFY(!m.store->toast());
    QVERIFY(m.store->undoStack().isEmpty());
    // Labels stay local: no engine was asked for.
    QVERIFY(m.engines.isEmpty());
}

void tst_MailboxActions::togglePin_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("icon");
    // a1 and a2 are one conversation; p6 is a copy of a1 (the same Message-ID in Projects).
    QTest::newRow("one pinned, one not: both pinned")
        << QStringList{u"a3"_qs} << QStringList{u"a1"_qs, u"a3"_qs} << QStringList{u"a1"_qs, u"a3"_qs, u"p6"_qs}
        << u"Pinned to the top"_qs << u"pin"_qs;
    // All targets pinned, so all come off, and the toast switches to unpin.
    QTest::newRow("both pinned: both unpinned") << QStringList{u"a1"_qs, u"a3"_qs}
                                                << QStringList{u"a1"_qs, u"a3"_qs} << QStringList{}
                                                << u"Unpinned"_qs << u"pin-off"_qs;
    // a2 shares a1's conversation but is not pinned; only p6 with the same Message-ID is.
    QTest::newRow("not its conversation, only copies of the same mail")
        << QStringList{} << QStringList{u"a1"_qs} << QStringList{u"a1"_qs, u"p6"_qs} << u"Pinned to the top"_qs
        << u"pin"_qs;
    // No targets: no message changes, yet the pin toast still shows.
    QTest::newRow("no targets: nothing pinned, the toast still shows")
        << QStringList{} << QStringList{} << QStringList{} << u"Pinned to the top"_qs << u"pin"_qs;
}

void tst_MailboxActions::togglePin()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, targets);
    QFETCH(QStringList, after);
    QFETCH(QString, toast);
    QFETCH(QString, icon);
    Mailboxes m(true);
    // a1 and a2 share a thread.
    m.add(u"acct-a"_qs, u"INBOX"_qs, 1, u"thread-12@fixture.example"_qs);
    m.add(u"acct-a"_qs, u"INBOX"_qs, 2, u"thread-12@fixture.example"_qs);
    MessageSummary copy = m.add(u"acct-a"_qs, u"Projects"_qs, 6, u"thread-12@fixture.example"_qs);
    // p6 takes a1's Message-ID, making it a copy of the same mail in Projects.
    copy.messageID = m.store->messages().value(Mailboxes::a(1)).messageID;
    m.store->setMessage(copy);
    // Toggling from nothing pins, so this sets the starting pins.
    if (!before.isEmpty())
        m.store->organiser().togglePin(namedAll(before));
    m.store->organiser().togglePin(namedAll(targets));

    QStringList pinned;
    // Checked in a fixed order, matching the tables.
    for (const QString &name : {u"a1"_qs, u"a2"_qs, u"a3"_qs, u"p6"_qs})
        if (m.store->messages().value(named(name)).pinned)
            pinned.append(name);
    QCOMPARE(pinned, after);
    QCOMPARE(m.store->toast()->message, toast);
    QCOMPARE(m.store->toast()->icon, icon);
    QCOMPARE(m.store->toast()->seconds, 2.0);
    QVERIFY(m.store->undoStack().isEmpty());
    // Pins stay local: no undo entry and no engine.
    QVERIFY(m.engines.isEmpty());
}

void tst_MailboxActions::toggleVIP()
{
    Mailboxes m;
    // Starts from no VIPs, saved, so savePending and the data revision measure only the toggle.
    m.store->userCollections().setVips({});
    m.store->saveNow();
    const std::int64_t rev = m.store->dataRev();
    // The address is lower-cased when added.
    m.store->organiser().toggleVIP(u"Ann@Shop.EXAMPLE"_qs);
    QCOMPARE(m.store->vips(), QList<QString>{u"ann@shop.example"_qs});
    QCOMPARE(m.store->toast()->message, u"Added to VIPs"_qs);
    QCOMPARE(m.store->toast()->icon, u"crown"_qs);
    QCOMPARE(m.store->toast()->seconds, 2.0);
    // The data revision goes up with the change.
    QVERIFY(m.store->dataRev() > rev);
    QVERIFY(m.store->savePending());

    m.store->organiser().toggleVIP(u"Lee@shop.example"_qs);
    // The same address in other letters removes it, leaving only the second address.
    m.store->organiser().toggleVIP(u"ANN@shop.example"_qs);
    QCOMPARE(m.store->vips(), QList<QString>{u"lee@shop.example"_qs});
    QCOMPARE(m.store->toast()->message, u"Removed from VIPs"_qs);
}

void tst_MailboxActions::setCategory_data()
{
    QTest::addColumn<QList<int>>("targets");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QStringList>("senders");
    QTest::addColumn<int>("follower"); // not a target, sent by a target's sender
    // a1 "Ann Lee" <Ann@Shop.example>, a2 and a5 ann@shop.example without a name, a3 lee@shop.example
    // without a name, a4 "Lee" <lee@shop.example>.
    QTest::newRow("one sender: the first name given, in target order")
        << QList<int>{2, 1} << u"Mail from Ann Lee goes to Promotions"_qs << QStringList{u"ann@shop.example"_qs} << 5;
    // Two distinct senders give the general wording; both addresses get a tab entry.
    QTest::newRow("two senders") << QList<int>{1, 3} << u"Mail from these senders goes to Promotions"_qs
                                 << QStringList{u"ann@shop.example"_qs, u"lee@shop.example"_qs} << 5;
    // a3 has no name, so the address is shown; a4 shares its address and follows.
    QTest::newRow("no name: the address") << QList<int>{3} << u"Mail from lee@shop.example goes to Promotions"_qs
                                          << QStringList{u"lee@shop.example"_qs} << 4;
}

// A tab is chosen for the targets and for their senders: later and unselected mail of those senders
// is listed there too, while its own stored tab stays.
void tst_MailboxActions::setCategory()
{
    QFETCH(QList<int>, targets);
    QFETCH(QString, toast);
    QFETCH(QStringList, senders);
    QFETCH(int, follower);
    Senders m;
    // Indexed by UID minus one: a1 to a5.
    const QList<std::pair<QString, QString>> from{{u"Ann Lee"_qs, u"Ann@Shop.example"_qs},
                                                  {QString(), u"ann@shop.example"_qs},
                                                  {QString(), u"lee@shop.example"_qs},
                                                  {u"Lee"_qs, u"lee@shop.example"_qs},
                                                  {QString(), u"ann@shop.example"_qs}};
    for (quint32 uid = 1; uid <= 5; ++uid) {
        MessageSummary message = m.store->messages().value(Mailboxes::a(uid));
        message.from = MailAddress{from[uid - 1].first, from[uid - 1].second};
        // Every inbox message starts in the primary tab, so changes show as promotions.
        message.category = InboxCategory::primary;
        m.store->setMessage(message);
    }
    QList<QString> ids;
    for (int uid : targets)
        ids.append(Mailboxes::a(quint32(uid)));
    // Targets are passed explicitly, in the row's order.
    m.store->organiser().setCategory(InboxCategory::promotions, ids);

    QCOMPARE(m.store->toast()->message, toast);
    QCOMPARE(m.store->toast()->icon, u"filter-mail-circle"_qs);
    QCOMPARE(m.store->toast()->seconds, 2.5);
    // Sender tab entries are lower-cased addresses, compared in the order keys() gives.
    QStringList tabs = m.store->settings().senderTabs.keys();
    QCOMPARE(tabs, senders);
    for (const QString &sender : senders)
        QCOMPARE(m.store->settings().senderTabs.value(sender), InboxCategory::promotions);
    for (const QString &id : ids) {
        QCOMPARE(m.store->messages().value(id).category, InboxCategory::promotions);
        // The local state entry of each target also holds the new tab.
        QCOMPARE(m.store->localState().entry(m.store->messages().value(id)).category, InboxCategory::promotions);
    }
    const MessageSummary other = m.store->messages().value(Mailboxes::a(quint32(follower)));
    // The follower's own stored tab stays primary, while the list places it in promotions by its
    // sender.
    QCOMPARE(other.category, InboxCategory::primary);
    QCOMPARE(m.store->mailLists().tab(other), InboxCategory::promotions);
    QVERIFY(m.store->undoStack().isEmpty());
}

// Runs the test class with a core application and no GUI.
QTEST_GUILESS_MAIN(tst_MailboxActions)
#include "tst_MailboxActions.moc"
