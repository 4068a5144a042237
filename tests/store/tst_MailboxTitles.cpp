/*
 * Tests the titles MailboxTitles gives the mail list, and what its Scheduled box lists, against a
 * World that owns every field the Source reads. Each listTitle row sets a selection on a fresh
 * World, runs a Setup that changes its fields, and compares listTitle() with the expected name.
 * The scheduledMessages rows vary the undo-send delay over one fixed outbox and compare the ids
 * returned, in order. The Source's lambdas capture the World, so the World cannot be copied and
 * must outlive its titles.
 */
#include "MailboxTitles.h"

#include "StoreFixtures.h"

#include <QtTest>

#include <functional>

// Declared ahead so Setup can name it before the full definition, which needs the helpers below.
struct World;
using Setup = std::function<void(World &)>;

// QTest data columns can only hold types registered with the meta-type system, the std::function
// Setup included.
Q_DECLARE_METATYPE(MailboxSelection)
Q_DECLARE_METATYPE(Setup)

// The names of the mailbox shown, without a store: the list's title for every kind of selection, with what
// it names present or gone, and what the Scheduled box lists and how it is titled.
class tst_MailboxTitles : public QObject {
    Q_OBJECT

private slots:
    void listTitle_data();
    void listTitle();
    void scheduledMessages_data();
    void scheduledMessages();
};

namespace {

// The fixed clock the Source returns; every send time in the outbox is an offset from it, so each
// cutoff can be worked out exactly.
constexpr double now = 1'000'000;

Account account(const QString &id, const QString &name)
{
    Account made = StoreFixtures::account(id, u"me@"_qs + id + u".example"_qs);
    made.name = name;
    return made;
}

OutgoingMessage outgoing(const QString &id, double sendAt, std::optional<bool> scheduled = std::nullopt,
                         std::optional<QString> error = std::nullopt)
{
    // An unset isScheduled means no flag at all, which the rows tell apart from an explicit false.
    OutgoingMessage made;
    made.id = id;
    made.sendAt = sendAt;
    made.isScheduled = scheduled;
    made.deliveryError = std::move(error);
    return made;
}

} // namespace

// A Source over fields of its own. Accounts "a" (Work) and "b" (Home); folders of "a" and an inbox of the
// account "gone", which is not listed; one label, one smart folder, one workspace.
struct World {
    MailboxSelection selection = MailboxSelection::allInboxes();
    bool searching = false;
    QList<MailLabel> labels{MailLabel{u"l1"_qs, u"Receipts"_qs}};
    QList<SmartFolder> smartFolders;
    QList<Folder> folders{StoreFixtures::folder(u"a"_qs, u"INBOX"_qs, FolderRole::inbox),
                          StoreFixtures::folder(u"a"_qs, u"Projects/2026"_qs, FolderRole::other),
                          StoreFixtures::folder(u"gone"_qs, u"INBOX"_qs, FolderRole::inbox)};
    // No account "gone" exists, so its inbox folder is found while the account look-up for it
    // returns null.
    QList<Account> accounts{account(u"a"_qs, u"Work"_qs), account(u"b"_qs, u"Home"_qs)};
    // Empty means no focus; the focus lambda also yields null when this id names no listed
    // account.
    std::optional<QString> focusedAccountID;
    std::optional<QString> workspaceID;
    QList<Workspace> workspaces;
    QList<OutgoingMessage> outbox;
    AppSettings settings;
    // Declared after every field the Source reads, so those fields are initialized before source()
    // runs.
    MailboxTitles titles{source()};

    World()
    {
        SmartFolder smart;
        smart.id = u"sf"_qs;
        smart.name = u"Big mail"_qs;
        smartFolders = {smart};
        Workspace family;
        family.id = u"w"_qs;
        family.name = u"Family"_qs;
        workspaces = {family};
    }
    // The Source's lambdas capture this, so a copy would go on reading the original World's
    // fields.
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    // Linear search that returns a pointer into accounts, which stays valid only while that list
    // is unchanged.
    const Account *find(QStringView id) const
    {
        for (const Account &each : accounts) {
            if (each.id == id)
                return &each;
        }
        return nullptr;
    }

    MailboxTitles::Source source()
    {
        return {[this]() -> const MailboxSelection & { return selection; },
                [this] { return searching; },
                [this](QStringView id) -> const MailLabel * {
                    for (const MailLabel &each : labels) {
                        if (each.id == id)
                            return &each;
                    }
                    return nullptr;
                },
                smartFolders,
                [this](const QString &accountID, const QString &rawPath) -> std::optional<Folder> {
                    for (const Folder &each : folders) {
                        if (each.accountID == accountID && each.rawPath == rawPath)
                            return each;
                    }
                    return std::nullopt;
                },
                [this]() -> const QList<Account> & { return accounts; },
                [this](QStringView id) { return find(id); },
                [this] { return focusedAccountID ? find(*focusedAccountID) : nullptr; },
                workspaceID,
                workspaces,
                [this]() -> const QList<OutgoingMessage> & { return outbox; },
                settings,
                [] { return now; }};
    }
};

void tst_MailboxTitles::listTitle_data()
{
    QTest::addColumn<MailboxSelection>("selection");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("title");
    using S = MailboxSelection;
    const Setup none = [](World &) {};
    const Setup searching = [](World &world) { world.searching = true; };
    const Setup focusA = [](World &world) { world.focusedAccountID = u"a"_qs; };
    const Setup inWorkspace = [](World &world) { world.workspaceID = u"w"_qs; };
    // o1 is due an hour ahead with no flag; o2 is due now, flagged false and carries a delivery
    // error, and this row expects that error to turn the Scheduled title into "Outbox".
    const Setup failedSend = [](World &world) {
        world.outbox = {outgoing(u"o1"_qs, now + 3600), outgoing(u"o2"_qs, now, false, u"Refused"_qs)};
    };
    const struct {
        const char *name;
        MailboxSelection selection;
        Setup setup;
        QString title;
    } rows[] = {
        {"a search, whatever is selected", S::label(u"l1"_qs), searching, u"Search"_qs},
        {"a search over All Inboxes", S::allInboxes(), searching, u"Search"_qs},
        {"label", S::label(u"l1"_qs), none, u"Receipts"_qs},
        {"label gone", S::label(u"l9"_qs), none, u"Label"_qs},
        {"smart folder", S::smart(u"sf"_qs), none, u"Big mail"_qs},
        {"smart folder gone", S::smart(u"sf9"_qs), none, u"Smart Folder"_qs},
        {"smart box", S::box(SmartBox::travel), none, u"Travel"_qs},
        {"folder: its last level", S::folder(u"a"_qs, u"Projects/2026"_qs), none, u"2026"_qs},
        {"inbox folder: the account's name", S::folder(u"a"_qs, u"INBOX"_qs), none, u"Work"_qs},
        {"inbox folder of an account gone", S::folder(u"gone"_qs, u"INBOX"_qs), none, u"Inbox"_qs},
        {"folder gone: its raw path", S::folder(u"a"_qs, u"Old/Stuff"_qs), none, u"Old/Stuff"_qs},
        {"account inbox", S::accountInbox(u"b"_qs), none, u"Home"_qs},
        {"account inbox of an account gone", S::accountInbox(u"gone"_qs), none, u"Inbox"_qs},
        {"All Inboxes", S::allInboxes(), none, u"All Inboxes"_qs},
        {"All Inboxes, an account in focus", S::allInboxes(), focusA, u"Work"_qs},
        {"All Inboxes of a workspace", S::allInboxes(), inWorkspace, u"Family"_qs},
        {"All Inboxes of a workspace, an account in focus", S::allInboxes(),
         [inWorkspace, focusA](World &world) {
             inWorkspace(world);
             focusA(world);
         },
         u"Work"_qs},
        {"All Inboxes of a workspace gone", S::allInboxes(),
         [](World &world) { world.workspaceID = u"w9"_qs; }, u"All Inboxes"_qs},
        {"VIPs", S::vips(), none, u"VIPs"_qs},
        {"starred", S::starred(), none, u"Starred"_qs},
        {"needs reply", S::needsReply(), none, u"Needs Reply"_qs},
        {"snoozed", S::snoozed(), none, u"Snoozed"_qs},
        {"scheduled", S::scheduled(), none, u"Scheduled"_qs},
        {"scheduled with a failed send", S::scheduled(), failedSend, u"Outbox"_qs},
        {"sent", S::allSent(), none, u"Sent"_qs},
        {"drafts", S::allDrafts(), none, u"Drafts"_qs},
        {"archive", S::allArchive(), none, u"Archive"_qs},
        {"spam", S::allSpam(), none, u"Spam"_qs},
        {"trash", S::allTrash(), none, u"Trash"_qs},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.selection << row.setup << row.title;
}

void tst_MailboxTitles::listTitle()
{
    QFETCH(MailboxSelection, selection);
    QFETCH(Setup, setup);
    QFETCH(QString, title);
    // A fresh World per row keeps one row's setup from leaking into the next.
    World world;
    world.selection = selection;
    setup(world);
    QCOMPARE(world.titles.listTitle(), title);
}

void tst_MailboxTitles::scheduledMessages_data()
{
    QTest::addColumn<qint64>("undoSeconds");
    QTest::addColumn<QList<QString>>("listed");
    // Without the flag a message is scheduled when due later than the undo-send delay and one second.
    QTest::newRow("undo delay of 10 s")
        << qint64(10)
        << QList<QString>{u"flagged now"_qs, u"failed"_qs, u"past the cutoff"_qs, u"later 1"_qs, u"later 2"_qs};
    // With a zero delay the cutoff falls to now + 1: "in the undo delay" (now + 5) and "at the
    // cutoff" (now + 11) are listed, and "failed" at now + 1 is listed only for its error.
    QTest::newRow("no undo delay: the message in the delay is scheduled")
        << qint64(0)
        << QList<QString>{u"flagged now"_qs, u"failed"_qs, u"in the undo delay"_qs, u"at the cutoff"_qs,
                          u"past the cutoff"_qs, u"later 1"_qs, u"later 2"_qs};
}

void tst_MailboxTitles::scheduledMessages()
{
    QFETCH(qint64, undoSeconds);
    QFETCH(QList<QString>, listed);
    World world;
    // With 10 s the cutoff is now + 11: now + 5 and exactly now + 11 are left out, while now +
    // 11.5 is listed.
    world.settings.undoSendSeconds = undoSeconds;
    // "flagged now" is listed though due now, because its flag is true; "flagged not scheduled" is
    // never listed, even an hour ahead, because its flag is false. The expected lists come out in
    // send-time order, starting at now.
    world.outbox = {
        // Equal times keep the outbox's order.
        outgoing(u"later 1"_qs, now + 7200),
        outgoing(u"in the undo delay"_qs, now + 5),
        outgoing(u"at the cutoff"_qs, now + 11),
        outgoing(u"past the cutoff"_qs, now + 11.5),
        outgoing(u"later 2"_qs, now + 7200),
        outgoing(u"flagged now"_qs, now, true),
        outgoing(u"flagged not scheduled"_qs, now + 3600, false),
        outgoing(u"failed"_qs, now + 1, false, u"Refused"_qs),
    };
    QList<QString> ids;
    for (const OutgoingMessage &message : world.titles.scheduledMessages())
        ids.append(message.id);
    QCOMPARE(ids, listed);
}

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(tst_MailboxTitles)

#include "tst_MailboxTitles.moc"
