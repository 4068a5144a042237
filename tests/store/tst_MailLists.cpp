/*
 * Tests MailLists, the list and count engine, over a World that derives from FakeMailStore and
 * holds what a root would hold: a message table, five revision counters, the scope fields and a
 * Membership. World::lists builds a MailLists whose Outlet writes the table and moves revisions
 * the way a store would, counting writes, restores and ended warm-ups. Each test reads every cache
 * through readAll, then changes the table through follow or followOrHold or replaces it whole.
 * compareWithRebuild then checks every answer against a MailLists freshly built over the same
 * world, and replayedRows checks the recorded row edits against the rows read before the change.
 */
#include "FakeMailStore.h"
#include "HeldPool.h"
#include "MailLists.h"

#include <QtTest>

#include <functional>
#include <memory>

// Lets a MailboxSelection be stored in a QVariant, which QTest data needs for View.
Q_DECLARE_METATYPE(MailboxSelection)

// The list and count engine over a small table of its own, without a store: single changes followed in place
// agree with the lists worked out afresh, changes made while a warm-up runs are made again on its result, and
// a table replaced in whole leaves nothing carried over from the old one.
class tst_MailLists : public QObject
{
    Q_OBJECT

private slots:
    void followedAgreesWithRebuild_data();
    void followedAgreesWithRebuild();
    void heldDuringWarmUp_data();
    void heldDuringWarmUp();
    void tableReplacedDropsCarried_data();
    void tableReplacedDropsCarried();
    void clockMovesMemberships_data();
    void clockMovesMemberships();
};

namespace {

// Older than the table's newest mail by at most a few minutes: nothing moves with the clock during a test.
const double clockNow = double(QDateTime::currentSecsSinceEpoch());

// Account a's own address and the default recipient of every mail. Mail from it in Sent counts as
// mail written to someone.
const QString own = u"me@a.example"_qs;

// Account a has five roled folders and account b only two. The same table feeds Membership,
// World's setRole calls, and the folder loop in compareWithRebuild.
Membership::RoleTable roleTable()
{
    Membership::RoleTable roles;
    roles[u"a"_qs] = { { u"INBOX"_qs, FolderRole::inbox }, { u"Archive"_qs, FolderRole::archive },
        { u"Sent"_qs, FolderRole::sent }, { u"Spam"_qs, FolderRole::spam }, { u"Trash"_qs, FolderRole::trash } };
    roles[u"b"_qs] = { { u"INBOX"_qs, FolderRole::inbox }, { u"Archive"_qs, FolderRole::archive } };
    return roles;
}

// The account is the first character of the id, so "a1" belongs to account a and "b-3" to account
// b. The date is age seconds before clockNow, so a larger age means an older mail.
MessageSummary mail(const QString &id, const QString &folder, const QString &from, double age,
    const std::function<void(MessageSummary &)> &change = {})
{
    MessageSummary message;
    message.id = id;
    message.accountID = id.left(1);
    message.folderRawPath = folder;
    // Every mail gets a distinct Message-ID built from its id unless change overrides it.
    message.messageID = u'<' + id + u"@x.example>"_qs;
    message.from.email = from;
    message.to = { MailAddress{ {}, own } };
    message.subject = u"About "_qs + id;
    message.date = clockNow - age;
    message.seen = true;
    // The change runs last, so it can override any default set above.
    if (change)
        change(message);
    return message;
}

// Two accounts: a conversation with a copy in the archive, a sender of promotions, mail written to from Sent,
// a pinned message, spam, a sign-in code, and mail of the second account.
QList<MessageSummary> smallMailbox()
{
    // Defaults are seen, so unread mail must be marked explicitly.
    const auto unread = [](MessageSummary &m) { m.seen = false; };
    // A promotion is unread, filed under the promotions tab, and carries an unsubscribe header.
    const auto promotion = [](MessageSummary &m) {
        m.seen = false;
        m.category = InboxCategory::promotions;
        m.listUnsubscribe = u"<mailto:leave@shop.example>"_qs;
    };
    return {
        mail(u"a1"_qs, u"INBOX"_qs, u"ann@x.example"_qs, 100, unread),
        mail(u"a2"_qs, u"INBOX"_qs, u"ann@x.example"_qs, 90, [](MessageSummary &m) { m.references = { u"<a1@x.example>"_qs }; }),
        mail(u"a3"_qs, u"Archive"_qs, u"ann@x.example"_qs, 100, [](MessageSummary &m) {
            // a3 takes a1's Message-ID, which makes it a1's copy in the archive.
            m.seen = false;
            m.messageID = u"<a1@x.example>"_qs;
        }),
        mail(u"a4"_qs, u"INBOX"_qs, u"news@shop.example"_qs, 80, promotion),
        mail(u"a5"_qs, u"INBOX"_qs, u"news@shop.example"_qs, 70, promotion),
        mail(u"a6"_qs, u"Sent"_qs, own, 60, [](MessageSummary &m) { m.to = { MailAddress{ {}, u"bob@y.example"_qs } }; }),
        mail(u"a7"_qs, u"INBOX"_qs, u"bob@y.example"_qs, 50, unread),
        mail(u"a8"_qs, u"INBOX"_qs, u"carl@z.example"_qs, 200, [](MessageSummary &m) { m.pinned = true; }),
        mail(u"a9"_qs, u"Spam"_qs, u"spam@s.example"_qs, 40, unread),
        mail(u"a10"_qs, u"INBOX"_qs, u"login@bank.example"_qs, 30, [](MessageSummary &m) {
            m.seen = false;
            m.code = u"123456"_qs;
            m.subject = u"Your sign-in code"_qs;
        }),
        mail(u"b1"_qs, u"INBOX"_qs, u"ann@x.example"_qs, 45, unread),
        mail(u"b2"_qs, u"Archive"_qs, u"eve@v.example"_qs, 20),
        mail(u"b3"_qs, u"INBOX"_qs, u"eve@v.example"_qs, 10, [](MessageSummary &m) {
            // The only flagged mail, which makes it the one starred mail of account b.
            m.seen = false;
            m.flagged = true;
        }),
    };
}

// The fields the root would hold, and the table writes it makes for a part, with counts of the Outlet's calls.
struct World : FakeMailStore
{
    // Another name for FakeMailStore's messageMap. Writing through table changes the store's own
    // map.
    MessageTable &table = messageMap;
    // All revisions start at 1. The outlet, replaceTable and the tests move them to mark what
    // changed.
    std::int64_t dataRev = 1;
    std::int64_t keysRev = 1;
    std::int64_t messagesRev = 1;
    std::int64_t tabInputsRev = 1;
    std::int64_t lookupsRev = 1;
    QList<Workspace> workspaces;
    std::optional<QString> workspaceID;
    std::optional<QString> focusedAccountID;
    std::optional<QString> vipFilter;
    QList<SmartFolder> smartFolders;
    ListFilter filter = ListFilter::none;
    InboxCategory category = InboxCategory::primary;
    bool allTabs = false;
    MailboxSelection selection = MailboxSelection::allInboxes();
    QString search;
    // The moment memberships are judged at.
    double now = clockNow;
    // Incremented by the outlet's write callback, once per written change.
    int writes = 0;
    // Incremented by the outlet's restore callback.
    int restores = 0;
    // Incremented by the outlet's warm-up-ended callback.
    int warmUpsEnded = 0;
    // Holds references to the fields above, so it is declared after them. Its smart-folder matcher
    // never matches, and topics come from topicOf.
    Membership membership{ { lookupsRev, [] { return roleTable(); },
        [this]() -> const QList<Account> & { return accountList; }, workspaces, workspaceID, focusedAccountID,
        appSettings, vipList, vipFilter, smartFolders, filter, [this] { return now; },
        [](const MessageSummary &, const SmartFolder &) { return false; },
        [](const MessageSummary &message) { return topicOf(message); } } };

    // Creates account a with the own address and account b with its own, registers every role with
    // the store, then fills the table keyed by id.
    explicit World(const QList<MessageSummary> &messages)
    {
        for (const QString &id : { u"a"_qs, u"b"_qs }) {
            Account account;
            account.id = id;
            account.email = id == u"a" ? own : u"me@b.example"_qs;
            accountList.append(account);
        }
        const Membership::RoleTable roles = roleTable();
        for (auto account = roles.cbegin(); account != roles.cend(); ++account) {
            for (auto folder = account->cbegin(); folder != account->cend(); ++folder)
                setRole(account.key(), folder.key(), folder.value());
        }
        for (const MessageSummary &message : messages)
            table.insert(message.id, message);
    }

    // Every call builds an independent MailLists over the same world. compareWithRebuild relies on
    // this to get lists worked out afresh.
    std::unique_ptr<MailLists> lists()
    {
        return std::make_unique<MailLists>(
            MailLists::Source{ table, dataRev, keysRev, messagesRev, tabInputsRev, lookupsRev, appSettings, membership,
                category, allTabs, filter, [this]() -> const MailboxSelection & { return selection; },
                [this]() -> const QString & { return search; },
                [this] { return !search.trimmed().isEmpty(); },
                [] { return QSet<QString>{ own, u"me@b.example"_qs }; }, *this, [] { return qsizetype(0); } },
            MailLists::Outlet{ [this] { ++warmUpsEnded; },
                [this](const std::optional<MessageSummary> &before, const std::optional<MessageSummary> &after,
                    bool tabInputsMove) {
                    // Each write the lists ask for is counted here. Tests check that a single
                    // change is written once, or twice when it is replayed after a warm-up.
                    ++writes;
                    // An arrival or removal changes the set of ids, so it moves keys and messages
                    // as well. An edit moves only data, plus tab inputs when MailLists says so.
                    // Removing a5, for example, moves keys, messages and data.
                    if (!before || !after) {
                        ++keysRev;
                        ++messagesRev;
                    }
                    // A missing after means a removal, so the id before is dropped.
                    if (after)
                        table.insert(after->id, *after);
                    else
                        table.remove(before->id);
                    ++dataRev;
                    if (tabInputsMove)
                        ++tabInputsRev;
                },
                [this](const QList<HeldChange> &held) {
                    // Puts the table back as the held changes recorded it, then moves the messages
                    // revision.
                    ++restores;
                    HeldChange::restore(table, held);
                    ++messagesRev;
                } });
    }

    // The revisions a whole new table moves.
    void replaceTable(const QList<MessageSummary> &messages)
    {
        // Moves every revision except lookups, since the roles, accounts and scope are left as
        // they are.
        table = {};
        for (const MessageSummary &message : messages)
            table.insert(message.id, message);
        ++keysRev;
        ++tabInputsRev;
        ++messagesRev;
        ++dataRev;
    }
};

// Seven selections covering both inboxes, starred, archive, spam and one plain folder. They are
// read in readAll and compared in compareWithRebuild.
QList<MailboxSelection> countedSelections()
{
    return { MailboxSelection::allInboxes(), MailboxSelection::accountInbox(u"a"_qs),
        MailboxSelection::accountInbox(u"b"_qs), MailboxSelection::starred(), MailboxSelection::allArchive(),
        MailboxSelection::allSpam(), MailboxSelection::folder(u"a"_qs, u"Archive"_qs) };
}

// Reads everything the lists cache, so that a change has caches to carry over.
void readAll(const MailLists &lists, const World &world)
{
    lists.listItems();
    lists.listSections();
    for (const MailboxSelection &selection : countedSelections()) {
        lists.unreadCount(selection);
        lists.unseenCount(selection);
    }
    lists.allTabsUnread();
    lists.smartBoxCounts();
    lists.wroteTo();
    // Caches a tab for every message, so that changing a tab has something to carry over.
    for (const MessageSummary &message : world.table)
        lists.tab(message);
    lists.messageIndex();
}

// The rows read at a mark with the edits since replayed onto them: the rows an edit puts in or replaces are
// read anew, every other row must already be right.
bool replayedRows(QList<ListItem> rows, std::span<const RowEdit> edits, const QList<ListItem> &current)
{
    // Runs parallel to rows. It marks positions whose content comes from an edit and so is not
    // compared.
    QList<bool> fresh(rows.size(), false);
    for (const RowEdit &edit : edits) {
        // An insert may land at the end, but a removal or replacement must point at an existing
        // row. Any index out of range fails the replay.
        if (edit.index < 0 || edit.index > rows.size() || (edit.kind != RowEdit::Kind::inserted && edit.index == rows.size()))
            return false;
        if (edit.kind == RowEdit::Kind::removed) {
            rows.remove(edit.index);
            fresh.remove(edit.index);
        } else if (edit.kind == RowEdit::Kind::inserted) {
            rows.insert(edit.index, ListItem{});
            fresh.insert(edit.index, true);
        } else {
            fresh[edit.index] = true;
        }
    }
    // After replaying, the rows must be as many as the current list.
    if (rows.size() != current.size())
        return false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Each untouched row must equal the current row at the same position. The log names both
        // ids to show where they diverged.
        if (!fresh[i] && !(rows[i] == current[i])) {
            qWarning("row %lld (%s) was left as it was, now %s", qlonglong(i), qPrintable(rows[i].message.id),
                qPrintable(current[i].message.id));
            return false;
        }
    }
    return true;
}

// Compared before the full rows, so a failure first shows the order of ids.
QStringList ids(const QList<ListItem> &rows)
{
    QStringList list;
    for (const ListItem &row : rows)
        list.append(row.message.id);
    return list;
}

// Turns each list of ids into a set, so the comparison ignores the order in which ids were met.
template <typename Key>
QHash<Key, QSet<QString>> asSets(const QHash<Key, QList<QString>> &lists)
{
    QHash<Key, QSet<QString>> sets;
    for (auto entry = lists.cbegin(); entry != lists.cend(); ++entry)
        sets.insert(entry.key(), QSet<QString>(entry->cbegin(), entry->cend()));
    return sets;
}

// Everything `lists` answers against lists worked out afresh over the same world.
void compareWithRebuild(World &world, const MailLists &lists)
{
    // Built after the change, from the current table, revisions and clock.
    const std::unique_ptr<MailLists> rebuilt = world.lists();
    QCOMPARE(ids(lists.listItems()), ids(rebuilt->listItems()));
    QCOMPARE(lists.listItems(), rebuilt->listItems());
    QCOMPARE(lists.listSections(), rebuilt->listSections());
    for (const MailboxSelection &selection : countedSelections()) {
        QCOMPARE(lists.unreadCount(selection), rebuilt->unreadCount(selection));
        QCOMPARE(lists.unseenCount(selection), rebuilt->unseenCount(selection));
    }
    // The unread count of each of the four tabs.
    for (const InboxCategory category :
        { InboxCategory::primary, InboxCategory::updates, InboxCategory::promotions, InboxCategory::social })
        QCOMPARE(lists.categoryUnread(category), rebuilt->categoryUnread(category));
    // One folderUnread comparison for each of the seven folders in the role table.
    const Membership::RoleTable roles = roleTable();
    for (auto account = roles.cbegin(); account != roles.cend(); ++account) {
        for (const QString &path : account->keys()) {
            Folder folder;
            folder.accountID = account.key();
            folder.rawPath = path;
            QCOMPARE(lists.folderUnread(folder), rebuilt->folderUnread(folder));
        }
    }
    QCOMPARE(lists.smartBoxCounts(), rebuilt->smartBoxCounts());
    QCOMPARE(lists.wroteTo(), rebuilt->wroteTo());
    for (const MessageSummary &message : world.table)
        QCOMPARE(lists.tab(message), rebuilt->tab(message));
    // The ids of a copy or a conversation are kept in the order they were met.
    QCOMPARE(asSets(lists.messageIndex().copies), asSets(rebuilt->messageIndex().copies));
    QCOMPARE(asSets(lists.messageIndex().threads), asSets(rebuilt->messageIndex().threads));
    // Compared as is, without turning the lists into sets.
    QCOMPARE(lists.messageIndex().bySender, rebuilt->messageIndex().bySender);
}

using Change = std::function<void(World &, std::optional<MessageSummary> &before, std::optional<MessageSummary> &after)>;

// Only works out before and after; the table is written later, through the outlet, when the lists
// follow the change.
Change edit(const QString &id, const std::function<void(MessageSummary &)> &change)
{
    return [=](World &world, std::optional<MessageSummary> &before, std::optional<MessageSummary> &after) {
        before = world.table.value(id);
        after = before;
        change(*after);
    };
}

// After stays empty, so the outlet removes the id.
Change removal(const QString &id)
{
    return [=](World &world, std::optional<MessageSummary> &before, std::optional<MessageSummary> &) {
        before = world.table.value(id);
    };
}

// Before stays empty, so the outlet inserts the mail and moves keys and messages.
Change arrival(const MessageSummary &message)
{
    return [=](World &, std::optional<MessageSummary> &, std::optional<MessageSummary> &after) { after = message; };
}

// A selection, the all-tabs switch and a search string to set on World before the lists are built.
// The name only labels the row.
struct View
{
    const char *name = "";
    MailboxSelection selection;
    bool allTabs = false;
    QString search;
};

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(View)

void tst_MailLists::followedAgreesWithRebuild_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("conversations");
    QTest::addColumn<View>("view");
    // Edits, removals and arrivals chosen to touch conversations, copies, tabs, codes, pins, dates
    // and the written-to set.
    const QList<std::pair<const char *, Change>> changes{
        { "read", edit(u"a1"_qs, [](MessageSummary &m) { m.seen = true; }) },
        { "unread", edit(u"a2"_qs, [](MessageSummary &m) { m.seen = false; }) },
        { "unflagged", edit(u"b3"_qs, [](MessageSummary &m) { m.flagged = false; }) },
        { "pinned", edit(u"a4"_qs, [](MessageSummary &m) { m.pinned = true; }) },
        { "newer", edit(u"a8"_qs, [](MessageSummary &m) { m.date = clockNow - 5; }) },
        { "archived", edit(u"a7"_qs, [](MessageSummary &m) { m.folderRawPath = u"Archive"_qs; }) },
        { "inbox copy archived", edit(u"a1"_qs, [](MessageSummary &m) { m.folderRawPath = u"Archive"_qs; }) },
        { "archived copy back in the inbox", edit(u"a3"_qs, [](MessageSummary &m) { m.folderRawPath = u"INBOX"_qs; }) },
        { "moved to another tab", edit(u"a4"_qs, [](MessageSummary &m) { m.category = InboxCategory::social; }) },
        { "code gone", edit(u"a10"_qs, [](MessageSummary &m) { m.code.reset(); }) },
        { "joined a conversation", edit(u"a5"_qs, [](MessageSummary &m) { m.references = { u"<a1@x.example>"_qs }; }) },
        { "sender changed", edit(u"a3"_qs, [](MessageSummary &m) { m.from.email = u"bob@y.example"_qs; }) },
        { "Message-ID learnt", edit(u"a8"_qs, [](MessageSummary &m) { m.messageID = u"<late@x.example>"_qs; }) },
        { "removed", removal(u"a5"_qs) },
        { "thread head removed", removal(u"a2"_qs) },
        { "sent mail removed", removal(u"a6"_qs) },
        { "arrived", arrival(mail(u"a11"_qs, u"INBOX"_qs, u"news@shop.example"_qs, 3)) },
        { "reply arrived",
            arrival(mail(u"a12"_qs, u"INBOX"_qs, u"ann@x.example"_qs, 2, [](MessageSummary &m) {
                m.seen = false;
                m.references = { u"<a1@x.example>"_qs };
            })) },
        { "written to a sender of promotions",
            arrival(mail(u"a13"_qs, u"Sent"_qs, own, 1,
                [](MessageSummary &m) { m.to = { MailAddress{ {}, u"news@shop.example"_qs } }; })) },
    };
    // The search view also shows every tab. World treats the search as active whenever its trimmed
    // text is not empty.
    const QList<View> views{
        { "All Inboxes, Primary", MailboxSelection::allInboxes() },
        { "inbox of a, every tab", MailboxSelection::accountInbox(u"a"_qs), true },
        { "Archive", MailboxSelection::allArchive() },
        { "search", MailboxSelection::allInboxes(), true, u"about"_qs },
    };
    // 19 changes by 4 views by 2 groupings gives 152 rows.
    for (const auto &[name, change] : changes) {
        for (const View &view : views) {
            for (const bool conversations : { true, false }) {
                QTest::addRow("%s, %s, %s", name, view.name, conversations ? "conversations" : "messages")
                    << change << conversations << view;
            }
        }
    }
}

// One change followed after every cache was read: the rows, the edits a reader of the old rows replays, the
// counts, the boxes, the tabs and the index are those of lists worked out afresh from the changed table.
void tst_MailLists::followedAgreesWithRebuild()
{
    QFETCH(Change, change);
    QFETCH(bool, conversations);
    QFETCH(View, view);
    World world(smallMailbox());
    // Set before the lists are built, so they start out with this view.
    world.appSettings.groupConversations = conversations;
    world.selection = view.selection;
    world.allTabs = view.allTabs;
    world.search = view.search;
    const std::unique_ptr<MailLists> lists = world.lists();
    // Every cache is filled before the change, so follow has to carry each one over rather than
    // work it out lazily.
    readAll(*lists, world);
    const QList<ListItem> rowsBefore = lists->listItems();
    // Taken after reading, so the edits since this mark are exactly those of the change.
    const std::int64_t mark = lists->rowEditMark();

    std::optional<MessageSummary> before;
    std::optional<MessageSummary> after;
    change(world, before, after);
    // The lists ask the outlet to write the change, so the table changes only here.
    lists->follow(before, after);
    // One change means exactly one write.
    QCOMPARE(world.writes, 1);
    // The id stays in the table only when there is an after, that is, for edits and arrivals.
    QCOMPARE(world.table.contains(before ? before->id : after->id), bool(after));

    compareWithRebuild(world, *lists);
    // Stops before replaying row edits, so one mismatch is not reported twice.
    if (QTest::currentTestFailed())
        return;
    // No edits means the lists did not follow the rows, so there is nothing to replay.
    if (const std::optional<std::span<const RowEdit>> edits = lists->rowEditsSince(mark))
        QVERIFY(replayedRows(rowsBefore, *edits, lists->listItems()));
}

namespace {

// Past the size below which the lists are worked out on the main thread.
QList<MessageSummary> largeMailbox()
{
    // 2400 more mails, all older than the small mailbox. Every third goes to account b, every
    // fifth to the archive, and every fourth is unread. Every seventh joins a1's conversation and
    // every eleventh is a promotion. For example, i = 0 gives "b-0", in the archive, unread, in
    // a1's conversation and in promotions.
    QList<MessageSummary> messages = smallMailbox();
    const QList<QString> senders{ u"ann@x.example"_qs, u"news@shop.example"_qs, u"eve@v.example"_qs, u"bob@y.example"_qs };
    for (int i = 0; i < 2400; ++i) {
        const QString account = i % 3 == 0 ? u"b"_qs : u"a"_qs;
        messages.append(mail(account + u"-"_qs + QString::number(i), i % 5 == 0 ? u"Archive"_qs : u"INBOX"_qs,
            senders[i % senders.size()], 300 + i, [i](MessageSummary &m) {
                m.seen = i % 4 != 0;
                if (i % 7 == 0)
                    m.references = { u"<a1@x.example>"_qs };
                if (i % 11 == 0)
                    m.category = InboxCategory::promotions;
            }));
    }
    return messages;
}

// What happens while the warm-up is held: nothing, a change of settings that moves revisions, or
// counts read.
enum class Meanwhile { nothing, settingsChanged, countsRead };

} // namespace

Q_DECLARE_METATYPE(QList<Change>)
Q_DECLARE_METATYPE(Meanwhile)

void tst_MailLists::heldDuringWarmUp_data()
{
    QTest::addColumn<QList<Change>>("changes");
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<bool>("conversations");
    // "a run" sets a1 read and later unread again, so a replay has to keep the order of its
    // changes.
    const QList<std::pair<const char *, QList<Change>>> runs{
        { "read", { edit(u"a1"_qs, [](MessageSummary &m) { m.seen = true; }) } },
        { "archived", { edit(u"a7"_qs, [](MessageSummary &m) { m.folderRawPath = u"Archive"_qs; }) } },
        { "removed", { removal(u"b1"_qs) } },
        { "arrived", { arrival(mail(u"a11"_qs, u"INBOX"_qs, u"news@shop.example"_qs, 3)) } },
        { "a run",
            { edit(u"a1"_qs, [](MessageSummary &m) { m.seen = true; }), removal(u"a5"_qs),
                arrival(mail(u"a11"_qs, u"INBOX"_qs, u"news@shop.example"_qs, 3)),
                edit(u"a1"_qs, [](MessageSummary &m) { m.seen = false; }),
                edit(u"a4"_qs, [](MessageSummary &m) { m.pinned = true; }) } },
    };
    // 5 runs by 2 groupings by 3 interruptions gives 30 rows.
    for (const auto &[name, changes] : runs) {
        for (const bool conversations : { true, false }) {
            const char *grouping = conversations ? "conversations" : "messages";
            QTest::addRow("%s, %s", name, grouping) << changes << Meanwhile::nothing << conversations;
            QTest::addRow("%s, then the settings changed, %s", name, grouping)
                << changes << Meanwhile::settingsChanged << conversations;
            QTest::addRow("%s, counts read during it, %s", name, grouping)
                << changes << Meanwhile::countsRead << conversations;
        }
    }
}

// Changes made while the warm-up of a whole table runs do not wait for it; once it is over they are made again
// on its result (the table put back as it read it first), unless another revision moved meanwhile, and the
// lists agree with lists worked out afresh.
void tst_MailLists::heldDuringWarmUp()
{
    QFETCH(QList<Change>, changes);
    QFETCH(Meanwhile, meanwhile);
    QFETCH(bool, conversations);
    World world(largeMailbox());
    world.appSettings.groupConversations = conversations;
    const std::unique_ptr<MailLists> lists = world.lists();
    // The caches are filled, so the replacement has old state to throw away.
    readAll(*lists, world);

    // Created before the table is replaced, and released only after the changes. Until then
    // warmingUp stays true.
    HeldPool pool;
    // The new table has the same contents, but every revision but lookups moves, which starts a
    // warm-up.
    world.replaceTable(largeMailbox());
    lists->tableReplaced();
    QVERIFY(lists->warmingUp());
    // Label, folder and smart-folder counts answer without waiting for the warm-up, and follow the changes.
    const auto readCounts = [&] {
        if (meanwhile != Meanwhile::countsRead)
            return;
        for (const MailboxSelection &selection : countedSelections())
            lists->unseenCount(selection);
        QVERIFY2(lists->warmingUp(), "a count waited for the warm-up");
    };
    readCounts();
    for (const Change &change : changes) {
        std::optional<MessageSummary> before;
        std::optional<MessageSummary> after;
        change(world, before, after);
        // Writes the change at once through the outlet while the warm-up keeps running.
        lists->followOrHold(before, after);
        QVERIFY2(lists->warmingUp(), "a single change waited for the warm-up");
        readCounts();
    }
    // Each change was written once while the warm-up ran.
    QCOMPARE(world.writes, int(changes.size()));
    if (meanwhile == Meanwhile::settingsChanged) {
        // Moving data and tab inputs after the changes means the warm-up's result no longer
        // matches the revisions, so nothing is replayed.
        world.appSettings.countUnreadIn = { InboxCategory::primary, InboxCategory::promotions };
        ++world.dataRev;
        ++world.tabInputsRev;
    }
    // The table after the changes, which it must match again once any replay is over.
    const MessageTable changed = world.table;
    pool.release();
    // QTRY_COMPARE spins the event loop until the ended callback has run once.
    QTRY_COMPARE(world.warmUpsEnded, 1);
    QVERIFY(!lists->warmingUp());
    // On a replay the table is restored once and every change is written again. The five-change
    // run, for example, ends with 10 writes.
    const bool replayed = meanwhile != Meanwhile::settingsChanged;
    QCOMPARE(world.restores, replayed ? 1 : 0);
    QCOMPARE(world.writes, int(replayed ? 2 * changes.size() : changes.size()));
    // Whether or not a replay ran, the table ends with exactly the ids and contents it had after
    // the changes.
    QCOMPARE(world.table.size(), changed.size());
    for (const MessageSummary &message : changed)
        QCOMPARE(world.table.value(message.id), message);
    compareWithRebuild(world, *lists);
    // Neither the held changes nor the replay started another warm-up.
    QCOMPARE(lists->warmUpsStarted(), 1);
}

namespace {

// What the lists carried over before the whole table changed: a followed change whose rows were
// not read since, a followed change whose rows were read, or only the caches read by readAll.
enum class Carried { rowsNotSettled, rowEditsRead, indexOnly };
// The whole table either swapped through replaceTable, or grown by one account's mail followed by
// messagesInserted and an explicit warm-up.
enum class Whole { replaced, accountInserted };

} // namespace

Q_DECLARE_METATYPE(Carried)
Q_DECLARE_METATYPE(Whole)

void tst_MailLists::tableReplacedDropsCarried_data()
{
    QTest::addColumn<Carried>("carried");
    QTest::addColumn<Whole>("whole");
    QTest::addColumn<bool>("conversations");
    // 2 groupings by 2 kinds of change by 3 carried states gives 12 rows.
    for (const bool conversations : { true, false }) {
        const char *grouping = conversations ? "conversations" : "messages";
        for (const auto &[whole, wholeName] :
            { std::pair{ Whole::replaced, "replaced" }, std::pair{ Whole::accountInserted, "account inserted" } }) {
            QTest::addRow("rows not settled, %s, %s", wholeName, grouping) << Carried::rowsNotSettled << whole << conversations;
            QTest::addRow("row edits read, %s, %s", wholeName, grouping) << Carried::rowEditsRead << whole << conversations;
            QTest::addRow("index only, %s, %s", wholeName, grouping) << Carried::indexOnly << whole << conversations;
        }
    }
}

// A table that changes in whole, after single changes were carried over: the old rows' marks no longer hold,
// and the rows, the counts and the message index are those of the new table, which files mail as copies and
// conversations differently.
void tst_MailLists::tableReplacedDropsCarried()
{
    QFETCH(Carried, carried);
    QFETCH(Whole, whole);
    QFETCH(bool, conversations);
    World world(smallMailbox());
    world.appSettings.groupConversations = conversations;
    const std::unique_ptr<MailLists> lists = world.lists();
    readAll(*lists, world);
    // Taken before the single change, so any edits from it would fall after the mark.
    const std::int64_t mark = lists->rowEditMark();
    if (carried != Carried::indexOnly) {
        std::optional<MessageSummary> before;
        std::optional<MessageSummary> after;
        // Moves a7 to the archive and lets the lists follow it before the whole table changes.
        edit(u"a7"_qs, [](MessageSummary &m) { m.folderRawPath = u"Archive"_qs; })(world, before, after);
        lists->follow(before, after);
        if (carried == Carried::rowEditsRead)
            lists->listItems();
    }

    // The same ids, their copies and conversations filed otherwise.
    QList<MessageSummary> refiled = smallMailbox();
    // Each mail gets a Message-ID of its own and loses its references. a3 is then no longer a1's
    // copy, and a2 no longer joins a1's conversation.
    for (MessageSummary &message : refiled) {
        message.messageID = u"<new-"_qs + message.id + u'>';
        message.references.clear();
        // b3 takes the same new id as b1, so the two become copies of one mail.
        if (message.id == u"b3")
            message.messageID = u"<new-b1>"_qs;
    }
    if (whole == Whole::replaced) {
        world.replaceTable(refiled);
        lists->tableReplaced();
    } else {
        // Account b taken in whole: its ids come back with new headers.
        for (const MessageSummary &message : std::as_const(refiled)) {
            if (message.accountID == u"b")
                world.table.insert(message.id, message);
        }
        // Three more mails of b share b1's new Message-ID, so the copies grow to five.
        QList<MessageSummary> joining;
        for (int i = 0; i < 3; ++i)
            joining.append(mail(u"b-joined-%1"_qs.arg(i), u"INBOX"_qs, u"eve@v.example"_qs, 5 + i, [](MessageSummary &m) {
                m.messageID = u"<new-b1>"_qs;
                m.seen = false;
            }));
        for (const MessageSummary &message : std::as_const(joining))
            world.table.insert(message.id, message);
        // The same four revisions that replaceTable moves.
        ++world.keysRev;
        ++world.tabInputsRev;
        ++world.messagesRev;
        ++world.dataRev;
        lists->messagesInserted();
        lists->startWarmUp();
    }
    // The small table is worked out without a warm-up left running.
    QVERIFY(!lists->warmingUp());
    lists->listItems();
    // After the whole table changed, the edits since the old mark are gone.
    QVERIFY(!lists->rowEditsSince(mark));
    compareWithRebuild(world, *lists);
}

namespace {

enum class AfterTurn { read, changed };

// Seconds in a day, which matches date and snooze units in seconds since the epoch.
constexpr double day = 86400;

// The small mailbox with a snooze that ends within the hour; its sign-in code goes stale within three days and
// its sent mail stops waiting on an answer within two weeks.
QList<MessageSummary> turningMailbox()
{
    QList<MessageSummary> messages = smallMailbox();
    // An unread mail with no Message-ID whose snooze ends half an hour after clockNow.
    messages.append(mail(u"a20"_qs, u"INBOX"_qs, u"dan@w.example"_qs, 25, [](MessageSummary &m) {
        m.seen = false;
        m.messageID.clear();
        m.snoozedUntil = clockNow + 1800;
    }));
    return messages;
}

} // namespace

Q_DECLARE_METATYPE(AfterTurn)

void tst_MailLists::clockMovesMemberships_data()
{
    QTest::addColumn<double>("later");
    QTest::addColumn<AfterTurn>("afterTurn");
    QTest::addColumn<View>("view");
    QTest::addColumn<bool>("conversations");
    // 61 seconds passes no turn. 3600 passes a20's snooze end at 1800, four days pass the code's
    // three, and fifteen days pass sent mail's two weeks.
    const QList<std::pair<const char *, double>> moments{
        { "a minute, nothing turns", 61 },
        { "a snooze ends", 3600 },
        { "a code goes stale", 4 * day },
        { "sent mail stops waiting", 15 * day },
    };
    // One plain view and the three views whose membership depends on the clock.
    const QList<View> views{
        { "All Inboxes, Primary", MailboxSelection::allInboxes() },
        { "Snoozed", MailboxSelection::snoozed() },
        { "codes", MailboxSelection::box(SmartBox::codes) },
        { "waiting", MailboxSelection::box(SmartBox::waiting) },
    };
    // 4 moments by 4 views by 2 groupings by 2 follow-ups gives 64 rows.
    for (const auto &[name, later] : moments) {
        for (const View &view : views) {
            for (const bool conversations : { true, false }) {
                for (const auto &[afterTurn, what] : { std::pair{ AfterTurn::read, "read" }, std::pair{ AfterTurn::changed, "a click" } })
                    QTest::addRow("%s, %s, %s, %s", name, view.name, conversations ? "conversations" : "messages", what)
                        << later << afterTurn << view << conversations;
            }
        }
    }
}

// Caches judged at one moment and read, or followed through a change, at a later one: the messages whose
// membership turned in between move, as lists worked out afresh at the later moment have them, and the rows
// are followed, not rebuilt.
void tst_MailLists::clockMovesMemberships()
{
    QFETCH(double, later);
    QFETCH(AfterTurn, afterTurn);
    QFETCH(View, view);
    QFETCH(bool, conversations);
    World world(turningMailbox());
    world.appSettings.groupConversations = conversations;
    world.selection = view.selection;
    const std::unique_ptr<MailLists> lists = world.lists();
    // The clock-dependent selections are also read, so their counts are cached at the first
    // moment.
    const QList<MailboxSelection> turning{ MailboxSelection::snoozed(), MailboxSelection::box(SmartBox::codes),
        MailboxSelection::box(SmartBox::waiting) };
    readAll(*lists, world);
    for (const MailboxSelection &selection : turning)
        lists->unseenCount(selection);
    const QList<ListItem> rowsBefore = lists->listItems();
    // Taken before the clock moves, so the edits since then include any turns.
    const std::int64_t mark = lists->rowEditMark();

    // Only the clock moves; no revision is touched.
    world.now = clockNow + later;
    if (afterTurn == AfterTurn::changed) {
        std::optional<MessageSummary> before;
        std::optional<MessageSummary> after;
        // Marks a2 unread at the later moment and lets the lists follow it.
        edit(u"a2"_qs, [](MessageSummary &m) { m.seen = false; })(world, before, after);
        lists->follow(before, after);
    }

    compareWithRebuild(world, *lists);
    if (QTest::currentTestFailed())
        return;
    // Built at the later moment, so its memberships are judged with the moved clock.
    const std::unique_ptr<MailLists> rebuilt = world.lists();
    for (const MailboxSelection &selection : turning)
        QCOMPARE(lists->unseenCount(selection), rebuilt->unseenCount(selection));
    const std::optional<std::span<const RowEdit>> edits = lists->rowEditsSince(mark);
    // The rows must be followed through edits, not built anew, even when memberships turned.
    QVERIFY2(edits, "the list was built afresh");
    QVERIFY(replayedRows(rowsBefore, *edits, lists->listItems()));
}

// Runs the tests under a QCoreApplication, whose event loop QTRY_COMPARE drives while waiting for
// the warm-up.
QTEST_GUILESS_MAIN(tst_MailLists)
#include "tst_MailLists.moc"
