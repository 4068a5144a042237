/*
 * Checks MailMover against a Desk that holds a message table, three accounts with their folders
 * and one RecordingEngine per account, and hands the mover an Outlet of lambdas that read and
 * write those fields. Each test builds a fresh Desk, calls one mover entry point (grouped,
 * moveToRole, systemMove, trash or moveToFolder), then compares where messages sit, the text each
 * engine logged, the pending ids, the undo entries and the toasts. Engines log server work as
 * strings such as "move INBOX:1,2@7 -> Archive", so expectations are plain text. A body download
 * suspends on a zero timer, so cross-account tests must wait on the event loop before checking the
 * end state.
 */
#include "MailMover.h"
#include "StoreFixtures.h"
#include "ToastSlot.h"
#include "UIDText.h"

#include <QtTest>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

using namespace std::chrono_literals;

// The mover without a store: which folder a move goes to per account, what reaches the servers, the undo
// a move leaves and what it hands back to the engines, moves across accounts, and work that ends after
// the mover is gone.
class tst_MailMover : public QObject {
    Q_OBJECT

private slots:
    void groupsUIDsUnderTheirFolder();
    void roleMoves_data();
    void roleMoves();
    void undoPutsBackWhatTheMoveChanged();
    void aSystemMoveLeavesUndoAndFocusAlone();
    void trashDeletesWhatIsAlreadyThere();
    void movesAcrossAccounts_data();
    void movesAcrossAccounts();
    void workEndingAfterTheMoverChangesNothing();
};

namespace {

// Writes down the server work it is handed; a download suspends once, as a real engine's does.
class RecordingEngine final : public AccountEngine {
public:
    // Every server request in arrival order, one line of text each; tests compare the whole list,
    // so an extra or reordered call fails them.
    QStringList calls;
    // The receipt carried by each LocalMove handed to move, kept so the undo test can check
    // moveBack gets the very same pointer.
    QList<std::shared_ptr<const MoveReceipt>> movedWith;
    QList<std::shared_ptr<const MoveReceipt>> movedBackWith;
    // When set, fetchBody throws a runtime_error with this text, but only after its suspension, so
    // the failure reaches the mover asynchronously.
    std::optional<QString> fetchFails;

    void start() override {}
    void stop() override {}
    QCoro::Task<void> syncOnce(QStringList folders, bool) override
    {
        calls.append(u"sync "_qs + folders.join(u","_qs));
        co_return;
    }
    bool needsSignIn() const override { return false; }
    QCoro::Task<Download> fetchBody(MessageSummary message) override
    {
        calls.append(u"fetch "_qs + QString::number(message.uid));
        // Suspends until the event loop fires a zero timer, so moveToFolder returns with the
        // transfer still under way; that is why movesAcrossAccounts polls and why a transfer can
        // outlive its Desk.
        co_await QCoro::sleepFor(0ms);
        if (fetchFails)
            throw std::runtime_error(fetchFails->toStdString());
        Download download;
        download.raw = "Subject: x\r\n\r\nBody\r\n";
        co_return download;
    }
    void prefetch(QStringList) override {}
    QCoro::Task<void> loadOlder(QString, int) override { co_return; }
    void setFlags(UIDMap, QString, bool) override {}
    void move(UIDMap uids, QString to, LocalMove local, std::function<void()>) override
    {
        calls.append(u"move "_qs + uidText(uids, true) + u" -> "_qs + to);
        movedWith.append(local.receipt);
    }
    void moveBack(std::shared_ptr<const MoveReceipt> receipt, QStringList messageIDs, QString from,
                  QString to) override
    {
        // Sorted so the logged line does not depend on the order in which the mover passes the
        // Message-IDs.
        messageIDs.sort();
        calls.append(u"moveBack "_qs + messageIDs.join(u","_qs) + u" "_qs + from + u" -> "_qs + to);
        movedBackWith.append(receipt);
    }
    void deleteForever(UIDMap uids) override { calls.append(u"delete "_qs + uidText(uids, true)); }
    QCoro::Task<std::optional<quint32>> append(QString folder, QByteArray, QStringList flags) override
    {
        calls.append(u"append "_qs + folder + u" ("_qs + flags.join(u" "_qs) + u")"_qs);
        // Gives back no UID, so a copy appended here stays a placeholder with uid 0, which is why
        // "b:Lists:0" survives in the expected places.
        co_return std::nullopt;
    }
    QCoro::Task<QString> send(OutgoingMessage, SubmissionMark) override { co_return QString(); }
    QCoro::Task<QString> fileSent(OutgoingMessage) override { co_return QString(); }
};

// One toast request as the outlet receives it; the action callback is dropped, so no test can
// press a toast's button.
struct Toasted {
    QString message;
    QString icon;
    std::optional<QString> actionTitle;
    double seconds;
};

// What the store would be: Work (a) with Archive and Trash, Home (b) whose archive is "All Mail", Club (c)
// with neither; UIDVALIDITY 7 for Work's inbox, 0 elsewhere. Messages a1..a3 and b1 in the inboxes, c1 in
// Club's, a9 in Work's Trash.
struct Desk {
    MessageTable messages;
    QList<Account> accounts;
    QHash<QString, QList<Folder>> folders;
    QHash<QString, std::shared_ptr<RecordingEngine>> engines;
    // Ids of placeholder copies still waiting for their server copy, added and removed through the
    // outlet's pending lambda.
    QSet<QString> pending;
    // Maps the id of a new copy to the id whose body it should show, as recorded by the outlet's
    // body lambda.
    QHash<QString, QString> bodies;
    std::optional<QString> focused;
    QSet<QString> selected;
    // What the outlet answers when the mover asks where focus goes next, whatever set of ids it
    // passes.
    std::optional<QString> nextFocus;
    // Undo entries in order; the outlet's undo lambda runs and removes the last one.
    QList<UndoAction> undo;
    QList<Toasted> toasts;
    int inboxChanges = 0;
    int saves = 0;
    // Declared last, so the language destroys it first, before the table, folders and engines its
    // outlet lambdas point into.
    std::unique_ptr<MailMover> mover;

    Desk()
    {
        using StoreFixtures::folder;
        Account work = StoreFixtures::account(u"a"_qs);
        Account home = StoreFixtures::account(u"b"_qs, u"noor@home.example"_qs);
        home.name = u"Home"_qs;
        Account club = StoreFixtures::account(u"c"_qs, u"noor@club.example"_qs);
        club.name = u"Club"_qs;
        accounts = {work, home, club};
        Folder workInbox = folder(u"a"_qs, u"INBOX"_qs, FolderRole::inbox);
        // Only Work's inbox gets a UIDVALIDITY, so "@7" against "@0" in expected strings shows
        // which folder a UID was grouped under.
        workInbox.uidValidity = 7;
        folders.insert(u"a"_qs, {workInbox, folder(u"a"_qs, u"Archive"_qs, FolderRole::archive),
                                 folder(u"a"_qs, u"Trash"_qs, FolderRole::trash),
                                 folder(u"a"_qs, u"Projects"_qs, FolderRole::other)});
        folders.insert(u"b"_qs, {folder(u"b"_qs, u"INBOX"_qs, FolderRole::inbox),
                                 folder(u"b"_qs, u"All Mail"_qs, FolderRole::archive),
                                 folder(u"b"_qs, u"Lists"_qs, FolderRole::other)});
        folders.insert(u"c"_qs, {folder(u"c"_qs, u"INBOX"_qs, FolderRole::inbox)});
        for (const QString &account : {u"a"_qs, u"b"_qs, u"c"_qs})
            engines.insert(account, std::make_shared<RecordingEngine>());
        for (std::uint32_t uid : {1, 2, 3})
            add(StoreFixtures::message(u"a"_qs, u"INBOX"_qs, uid, 1000 - uid));
        add(StoreFixtures::message(u"a"_qs, u"Trash"_qs, 9, 900));
        add(StoreFixtures::message(u"b"_qs, u"INBOX"_qs, 1, 990));
        add(StoreFixtures::message(u"c"_qs, u"INBOX"_qs, 1, 980));
        // Built after every field is filled, with lambdas capturing this; a Desk must therefore
        // stay put and never be copied or moved once the mover exists.
        mover = std::make_unique<MailMover>(outlet());
    }

    void add(const MessageSummary &message) { messages.insert(message.id, message); }
    // Builds a throwaway fixture message only to learn the id the fixtures give that account,
    // folder and UID, so tests can name messages without a lookup.
    static QString id(const QString &account, const QString &folder, std::uint32_t uid)
    {
        return StoreFixtures::message(account, folder, uid, 0).id;
    }
    // The folder of each message, "a:INBOX:1" or "a:Archive:0" for a placeholder, sorted.
    QStringList places() const
    {
        // Uses the stored uid, so a placeholder copy appears with uid 0, as in "a:Archive:0";
        // duplicates stay, which lets two placeholders in one folder both show.
        QStringList places;
        for (const MessageSummary &message : messages)
            places.append(message.accountID + u":"_qs + message.folderRawPath + u":"_qs + QString::number(message.uid));
        places.sort();
        return places;
    }
    QStringList calls(const QString &account) const { return engines.value(account)->calls; }
    std::optional<Folder> folderAt(const QString &account, const QString &rawPath) const
    {
        for (const Folder &folder : folders.value(account)) {
            if (folder.rawPath == rawPath)
                return folder;
        }
        return std::nullopt;
    }

    MailMover::Outlet outlet()
    {
        // The braced list is positional: each lambda must sit in the same order as
        // MailMover::Outlet's members.
        return {
            [this]() -> const MessageTable & { return messages; },
            [this](const QString &accountID) -> const Account * {
                // Returns a pointer into accounts, valid only while that list is not changed; an
                // unknown id gives nullptr.
                for (const Account &account : accounts) {
                    if (account.id == accountID)
                        return &account;
                }
                return nullptr;
            },
            [this](const QString &accountID, FolderRole role) -> std::optional<Folder> {
                for (const Folder &folder : folders.value(accountID)) {
                    if (folder.role == role)
                        return folder;
                }
                return std::nullopt;
            },
            [this](const QString &accountID, const QString &rawPath) { return folderAt(accountID, rawPath); },
            [this](const MessageSummary &message) {
                // A message whose folder is not listed for its account counts as
                // FolderRole::other.
                const std::optional<Folder> held = folderAt(message.accountID, message.folderRawPath);
                return held ? held->role : FolderRole::other;
            },
            [this](const QString &accountID) -> std::shared_ptr<AccountEngine> { return engines.value(accountID); },
            [this](const MessageSummary &message) { messages.insert(message.id, message); },
            [this](const QString &id) { messages.remove(id); },
            [this](const QString &from, const QString &to) { bodies.insert(to, from); },
            [this](const QString &id, bool on) {
                if (on)
                    pending.insert(id);
                else
                    pending.remove(id);
            },
            [this](const QSet<QString> &) { return nextFocus; },
            [this](const QString &id) { focused = id; },
            [this](const std::optional<QString> &next) {
                focused = next;
                if (!next)
                    selected.clear();
            },
            [this](const std::optional<QString> &focus, QSet<QString> selection) {
                focused = focus;
                selected = std::move(selection);
            },
            [this](UndoAction action) { undo.append(std::move(action)); },
            [this] { undo.takeLast().undo(); },
            [this](const QString &message, const QString &icon, const std::optional<QString> &actionTitle,
                   double seconds, std::function<void()>) { toasts.append({message, icon, actionTitle, seconds}); },
            [this] { ++inboxChanges; },
            [this] { ++saves; }};
    }
};

} // namespace

// Trace: a:INBOX:1 and a:INBOX:3 group under INBOX@7, a:Trash:9 under Trash@0, b:INBOX:1 under
// Home; the uid-0 placeholder and the unknown id add nothing and Club has no ids, so two accounts
// result.
void tst_MailMover::groupsUIDsUnderTheirFolder()
{
    Desk desk;
    MessageSummary placeholder = StoreFixtures::message(u"a"_qs, u"INBOX"_qs, 0, 1);
    placeholder.id = u"pending-1"_qs;
    desk.add(placeholder);
    const MailMover::Grouping groups = desk.mover->grouped(
        {Desk::id(u"a"_qs, u"INBOX"_qs, 1), Desk::id(u"a"_qs, u"Trash"_qs, 9), Desk::id(u"a"_qs, u"INBOX"_qs, 3),
         Desk::id(u"b"_qs, u"INBOX"_qs, 1), u"pending-1"_qs, u"unknown"_qs});
    QCOMPARE(groups.size(), 2);
    // Each folder under its own UIDVALIDITY: Work's inbox knows 7, its Trash nothing.
    QCOMPARE(uidText(groups.value(u"a"_qs), true), u"INBOX:1,3@7 Trash:9@0"_qs);
    QCOMPARE(uidText(groups.value(u"b"_qs), true), u"INBOX:1@0"_qs);
}

void tst_MailMover::roleMoves_data()
{
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<QStringList>("workCalls");
    QTest::addColumn<QStringList>("homeCalls");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("undoable");

    const QString a1 = Desk::id(u"a"_qs, u"INBOX"_qs, 1);
    const QString a2 = Desk::id(u"a"_qs, u"INBOX"_qs, 2);
    const QString b1 = Desk::id(u"b"_qs, u"INBOX"_qs, 1);
    const QString c1 = Desk::id(u"c"_qs, u"INBOX"_qs, 1);
    const QString a9 = Desk::id(u"a"_qs, u"Trash"_qs, 9);
    // a1 and a2 leave Work's inbox for Archive, b1 leaves Home's for All Mail; each becomes a
    // uid-0 copy, and the toast counts all three across both accounts.
    QTest::newRow("each account to its own folder")
        << QStringList{a1, a2, b1}
        << QStringList{u"a:Archive:0"_qs, u"a:Archive:0"_qs, u"a:INBOX:3"_qs, u"a:Trash:9"_qs, u"b:All Mail:0"_qs,
                       u"c:INBOX:1"_qs}
        << QStringList{u"move INBOX:1,2@7 -> Archive"_qs} << QStringList{u"move INBOX:1@0 -> All Mail"_qs}
        << u"Archived 3 messages"_qs << true;
    // Club has no archive, so c1 stays put and is not counted: the toast says 1 message, not 2.
    QTest::newRow("an account without the folder keeps its mail and the rest moves")
        << QStringList{a1, c1}
        << QStringList{u"a:Archive:0"_qs, u"a:INBOX:2"_qs, u"a:INBOX:3"_qs, u"a:Trash:9"_qs, u"b:INBOX:1"_qs,
                       u"c:INBOX:1"_qs}
        << QStringList{u"move INBOX:1@7 -> Archive"_qs} << QStringList() << u"Archived 1 message"_qs << true;
    // Only Club's message is asked for, so the toast is a warning with no action, and no undo
    // entry or save follows.
    QTest::newRow("no account has the folder: a warning and nothing changes")
        << QStringList{c1}
        << QStringList{u"a:INBOX:1"_qs, u"a:INBOX:2"_qs, u"a:INBOX:3"_qs, u"a:Trash:9"_qs, u"b:INBOX:1"_qs,
                       u"c:INBOX:1"_qs}
        << QStringList() << QStringList() << u"Club has no Archive folder. Choose one in Settings → Accounts."_qs
        << false;
    // a9 sits in Trash, not the inbox, and the server move starts from Trash under its own
    // UIDVALIDITY 0.
    QTest::newRow("a message of another folder of the role moves from there")
        << QStringList{a9}
        << QStringList{u"a:Archive:0"_qs, u"a:INBOX:1"_qs, u"a:INBOX:2"_qs, u"a:INBOX:3"_qs, u"b:INBOX:1"_qs,
                       u"c:INBOX:1"_qs}
        << QStringList{u"move Trash:9@0 -> Archive"_qs} << QStringList() << u"Archived 1 message"_qs << true;
}

void tst_MailMover::roleMoves()
{
    QFETCH(QStringList, targets);
    QFETCH(QStringList, places);
    QFETCH(QStringList, workCalls);
    QFETCH(QStringList, homeCalls);
    QFETCH(QString, toast);
    QFETCH(bool, undoable);

    Desk desk;
    // The verb given here prefixes the toast's count and, per the undo test, titles the undo
    // entry.
    desk.mover->moveToRole(targets, FolderRole::archive, u"Archived"_qs);
    QCOMPARE(desk.places(), places);
    QCOMPARE(desk.calls(u"a"_qs), workCalls);
    QCOMPARE(desk.calls(u"b"_qs), homeCalls);
    QVERIFY(desk.calls(u"c"_qs).isEmpty());
    QCOMPARE(desk.toasts.size(), 1);
    QCOMPARE(desk.toasts.first().message, toast);
    QCOMPARE(desk.toasts.first().actionTitle.has_value(), undoable);
    QCOMPARE(desk.undo.size(), undoable ? 1 : 0);
    QCOMPARE(desk.saves, undoable ? 1 : 0);
    // Every real account's copy waits for its server copy under a pending id.
    qsizetype placeholders = 0;
    for (const MessageSummary &message : std::as_const(desk.messages)) {
        if (message.uid == 0) {
            ++placeholders;
            QVERIFY(desk.pending.contains(message.id));
        }
    }
    QCOMPARE(desk.pending.size(), placeholders);
}

void tst_MailMover::undoPutsBackWhatTheMoveChanged()
{
    Desk desk;
    // Snapshot taken before the move so the undo can be checked to restore the table exactly.
    const MessageTable before = desk.messages;
    const QString a1 = Desk::id(u"a"_qs, u"INBOX"_qs, 1);
    const QString a2 = Desk::id(u"a"_qs, u"INBOX"_qs, 2);
    const QString b1 = Desk::id(u"b"_qs, u"INBOX"_qs, 1);
    desk.mover->moveToRole({a1, a2, b1}, FolderRole::archive, u"Archived"_qs);
    QCOMPARE(desk.undo.size(), 1);
    QCOMPARE(desk.undo.first().title, u"Archived"_qs);
    // Some pending copy has a body source recorded; this reads pending's first element, so it
    // relies on the move leaving at least one.
    QVERIFY(desk.bodies.contains(*desk.pending.cbegin()));

    // Runs the entry straight from the list rather than through the outlet's undo lambda.
    desk.undo.takeFirst().undo();
    QCOMPARE(desk.messages, before);
    QVERIFY(desk.pending.isEmpty());
    // After undo, focus lands on a1, the first id moved, and the whole moved set is selected
    // again.
    QCOMPARE(desk.focused, a1);
    QCOMPARE(desk.selected, (QSet<QString>{a1, a2, b1}));
    // The server copies go back from the folder each account moved them to, named by Message-ID, with the
    // receipt the engine was handed for that very move.
    QCOMPARE(desk.calls(u"a"_qs).last(), u"moveBack m1@fixture.example,m2@fixture.example Archive -> INBOX"_qs);
    QCOMPARE(desk.calls(u"b"_qs).last(), u"moveBack m1@fixture.example All Mail -> INBOX"_qs);
    for (const QString &account : {u"a"_qs, u"b"_qs}) {
        const RecordingEngine &engine = *desk.engines.value(account);
        QCOMPARE(engine.movedBackWith.size(), 1);
        QVERIFY(engine.movedBackWith.first());
        QCOMPARE(engine.movedBackWith.first(), engine.movedWith.first());
    }
    // Each account's engine got its own receipt, so undoing one account's move cannot hand over
    // another's.
    QVERIFY(desk.engines.value(u"a"_qs)->movedWith.first() != desk.engines.value(u"b"_qs)->movedWith.first());
    // The inbox-change hook ran twice over the move and its undo together.
    QCOMPARE(desk.inboxChanges, 2);
}

void tst_MailMover::aSystemMoveLeavesUndoAndFocusAlone()
{
    Desk desk;
    const QString a1 = Desk::id(u"a"_qs, u"INBOX"_qs, 1);
    desk.focused = a1;
    desk.selected = {a1};
    // A next focus is offered so that any focus change by the mover would show; focus staying on
    // a1 proves a system move ignores it.
    desk.nextFocus = Desk::id(u"a"_qs, u"INBOX"_qs, 2);
    desk.mover->systemMove({a1}, FolderRole::trash, u"Blocked"_qs);
    QVERIFY(desk.undo.isEmpty());
    QCOMPARE(desk.focused, a1);
    QCOMPARE(desk.selected, QSet<QString>{a1});
    QCOMPARE(desk.calls(u"a"_qs), QStringList{u"move INBOX:1@7 -> Trash"_qs});
    QCOMPARE(desk.toasts.size(), 1);
    QCOMPARE(desk.toasts.first().message, u"Blocked 1 message"_qs);
    QVERIFY(!desk.toasts.first().actionTitle);

    // Nothing that could move: not even a toast.
    desk.mover->systemMove({Desk::id(u"c"_qs, u"INBOX"_qs, 1)}, FolderRole::trash, u"Blocked"_qs);
    QCOMPARE(desk.toasts.size(), 1);
    QCOMPARE(desk.saves, 1);
}

void tst_MailMover::trashDeletesWhatIsAlreadyThere()
{
    Desk desk;
    // The focus the mover should take once the trashed messages leave the view.
    desk.nextFocus = Desk::id(u"a"_qs, u"INBOX"_qs, 3);
    desk.mover->trash({Desk::id(u"a"_qs, u"Trash"_qs, 9), Desk::id(u"a"_qs, u"INBOX"_qs, 1)});
    // a9 already lies in Trash, so it is deleted for good before a1 is moved there; a1 then shows
    // as the placeholder "a:Trash:0" and a9 is gone.
    QCOMPARE(desk.calls(u"a"_qs), (QStringList{u"delete Trash:9@0"_qs, u"move INBOX:1@7 -> Trash"_qs}));
    QCOMPARE(desk.places(), (QStringList{u"a:INBOX:2"_qs, u"a:INBOX:3"_qs, u"a:Trash:0"_qs, u"b:INBOX:1"_qs,
                                         u"c:INBOX:1"_qs}));
    QCOMPARE(desk.toasts.size(), 2);
    QCOMPARE(desk.toasts.first().message, u"Deleted for good"_qs);
    QCOMPARE(desk.toasts.last().message, u"Deleted 1 message"_qs);
    // Only the move can be taken back.
    QCOMPARE(desk.undo.size(), 1);
    QCOMPARE(desk.focused, desk.nextFocus);
}

void tst_MailMover::movesAcrossAccounts_data()
{
    QTest::addColumn<QString>("fetchFails");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<QStringList>("workCalls");
    QTest::addColumn<QStringList>("homeCalls");
    QTest::addColumn<QString>("lastToast");

    // Trace: Work downloads uid 1, Home appends it to Lists marked \Seen, Work deletes the source,
    // Home syncs Lists; the appended copy has no UID, so it stays "b:Lists:0".
    QTest::newRow("copied, then deleted at the source")
        << QString() << QStringList{u"a:INBOX:2"_qs, u"a:INBOX:3"_qs, u"a:Trash:9"_qs,
                                                   u"b:INBOX:1"_qs, u"b:Lists:0"_qs, u"c:INBOX:1"_qs}
        << QStringList{u"fetch 1"_qs, u"delete INBOX:1@7"_qs}
        << QStringList{u"append Lists (\\Seen)"_qs, u"sync Lists"_qs} << u"Moved to Lists"_qs;
    // The thrown text is appended to the toast, the uid-0 copy disappears, a1 is back in Work's
    // inbox and Home gets no call.
    QTest::newRow("the download fails: the message comes back")
        << u"no such message"_qs
        << QStringList{u"a:INBOX:1"_qs, u"a:INBOX:2"_qs, u"a:INBOX:3"_qs, u"a:Trash:9"_qs, u"b:INBOX:1"_qs,
                       u"c:INBOX:1"_qs}
        << QStringList{u"fetch 1"_qs} << QStringList() << u"Couldn't move it: no such message"_qs;
}

void tst_MailMover::movesAcrossAccounts()
{
    QFETCH(QString, fetchFails);
    QFETCH(QStringList, places);
    QFETCH(QStringList, workCalls);
    QFETCH(QStringList, homeCalls);
    QFETCH(QString, lastToast);

    Desk desk;
    // An empty column means the download succeeds.
    if (!fetchFails.isEmpty())
        desk.engines.value(u"a"_qs)->fetchFails = fetchFails;
    // Same id as the fixture, so add overwrites the inbox message with a seen and flagged copy.
    MessageSummary read = desk.messages.value(Desk::id(u"a"_qs, u"INBOX"_qs, 1));
    read.seen = true;
    read.flagged = true;
    desk.add(read);
    const Folder lists = *desk.folderAt(u"b"_qs, u"Lists"_qs);
    desk.mover->moveToFolder({read.id}, lists);
    // The copy shows at once, waiting for its server copy; a move across cannot be taken back.
    QVERIFY(desk.places().contains(u"b:Lists:0"_qs));
    QCOMPARE(desk.pending.size(), 1);
    QVERIFY(desk.undo.isEmpty());
    QCOMPARE(desk.toasts.first().message, u"Moved to Lists"_qs);
    QVERIFY(!desk.toasts.first().actionTitle);

    // Done once the destination synced or the failure was told.
    QTRY_VERIFY_WITH_TIMEOUT(desk.calls(u"b"_qs).size() == homeCalls.size() && desk.toasts.last().message == lastToast,
                             30'000);
    QCOMPARE(desk.calls(u"a"_qs), workCalls);
    QCOMPARE(desk.calls(u"b"_qs), homeCalls);
    QCOMPARE(desk.places(), places);
}

void tst_MailMover::workEndingAfterTheMoverChangesNothing()
{
    // A transfer whose download ends, and an undo entry run, once the mover (and the store behind its
    // outlet) are gone: the sanitizer sees any touch of either.
    auto desk = std::make_unique<Desk>();
    const std::shared_ptr<RecordingEngine> work = desk->engines.value(u"a"_qs);
    const std::shared_ptr<RecordingEngine> home = desk->engines.value(u"b"_qs);
    // Starts a cross-account transfer that stops inside Work's suspended download.
    desk->mover->moveToFolder({Desk::id(u"a"_qs, u"INBOX"_qs, 1)}, *desk->folderAt(u"b"_qs, u"Lists"_qs));
    desk->mover->moveToRole({Desk::id(u"a"_qs, u"INBOX"_qs, 2)}, FolderRole::archive, u"Archived"_qs);
    // A copy of the entry, kept so it can run after the Desk is gone.
    const UndoAction undo = desk->undo.first();
    // Destroys the mover first and then the Desk's fields; the two engines live on through the
    // shared pointers held above.
    desk.reset();
    undo.undo();
    // Lets the suspended download resume and finish with no mover left to hand its result to.
    QTest::qWait(50);
    // Work logs only what happened before reset: the undo adds no moveBack and the finished
    // download triggers no delete.
    QCOMPARE(work->calls, (QStringList{u"fetch 1"_qs, u"move INBOX:2@7 -> Archive"_qs}));
    QVERIFY(home->calls.isEmpty());
}

QTEST_GUILESS_MAIN(tst_MailMover)
#include "tst_MailMover.moc"
