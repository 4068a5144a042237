#include "GeneratedMailbox.h"
#include "HeldPool.h"
#include "ListReference.h"
#include "MailStore.h"
#include "Persistence.h"
#include "StoreFixtures.h"
#include "SyncStatus.h"
#include "Timestamp.h"

#include <QRandomGenerator>
#include <QSemaphore>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <thread>

Q_DECLARE_METATYPE(MailboxSelection)

// The message list, its counts and tabs against a plain reference on a generated mailbox, before and after
// random changes; then the rules of smart tabs, conversations, focus, layout and titles one table at a time.
class tst_ListBuilding : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void agreesWithReference();
    void agreesAfterRandomChanges();
    void agreesAfterChanges_data();
    void agreesAfterChanges();
    void agreesAfterActions_data();
    void agreesAfterActions();
    void equalDatesKeepPositionOrder();
    void orderSurvivesASharedTable();
    void warmedUpListAgrees();
    void warmedUpCountsFollowChanges();
    void firstRowsBeforeTheWarmUp_data();
    void firstRowsBeforeTheWarmUp();
    void warmUpOnOnePoolThread();
    void batchesShareOneWarmUp();
    void changesWhileWarmingUp_data();
    void changesWhileWarmingUp();
    void tabDecision_data();
    void tabDecision();
    void duplicatesAndConversations();
    void expandAndConversation();
    void selectionKeepsFocusOnlyWhileListed();
    void reveal_data();
    void reveal();
    void markReadPolicies();
    void layout_data();
    void layout();
    void layoutCommands();
    void titles();
    void updatedText_data();
    void updatedText();
    void scheduled();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
};

namespace {

using namespace GeneratedMailbox;

// Sanitizer builds compare on a smaller mailbox so that the run stays within the test time-out.
// WRENFIELD_LIST_MESSAGES sets another size for a long run by hand (100000 takes many minutes).
int generatedMessages()
{
#if defined(__SANITIZE_ADDRESS__)
    const int usual = 3'000;
#else
    const int usual = 20'000;
#endif
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("WRENFIELD_LIST_MESSAGES", &ok);
    return ok && asked > 0 ? asked : usual;
}

template <typename E>
QList<E> allCases()
{
    QList<E> cases;
    for (std::size_t i = 0; i < enumCaseCount<E>(); ++i)
        cases.append(E(i));
    return cases;
}

QList<MailboxSelection> selections()
{
    QList<MailboxSelection> all;
    for (int kind = 0; kind <= int(MailboxSelection::Case::allTrash); ++kind)
        all.append(*MailboxSelection::unified(MailboxSelection::Case(kind)));
    for (const QString &id : {u"l1"_qs, u"l2"_qs, u"gone"_qs})
        all.append(MailboxSelection::label(id));
    for (const QString &id : {u"sf1"_qs, u"sf2"_qs, u"gone"_qs})
        all.append(MailboxSelection::smart(id));
    for (SmartBox box : allCases<SmartBox>())
        all.append(MailboxSelection::box(box));
    all.append(MailboxSelection::folder(accountID(0), u"INBOX"_qs));
    all.append(MailboxSelection::folder(accountID(1), u"Old"_qs));
    all.append(MailboxSelection::folder(accountID(2), u"Archive"_qs));
    all.append(MailboxSelection::folder(accountID(4), u"INBOX"_qs));
    all.append(MailboxSelection::folder(accountID(0), u"Unlisted"_qs));
    for (const QString &id : {accountID(0), accountID(3), accountID(5), u"gone"_qs})
        all.append(MailboxSelection::accountInbox(id));
    return all;
}

bool isInbox(const MailboxSelection &selection)
{
    return selection.kind() == MailboxSelection::Case::allInboxes
        || selection.kind() == MailboxSelection::Case::accountInbox;
}

QStringList ids(const QList<ListItem> &items)
{
    QStringList list;
    for (const ListItem &item : items)
        list.append(item.message.id);
    return list;
}

QString describe(const MailStore &store)
{
    return u"selection %1/%2/%3 filter %4 tab %5 allTabs %6 search '%7'"_qs.arg(int(store.selection().kind()))
        .arg(store.selection().id(), store.selection().rawPath())
        .arg(int(store.listScope().filter()))
        .arg(int(store.listScope().category()))
        .arg(store.listScope().allTabs())
        .arg(store.searchText());
}

// The rows of the current state, compared field by field with the reference.
bool sameList(const MailStore &store)
{
    const QList<ListItem> expected = ListReference::listItems(store, Timestamp::now());
    const QList<ListItem> &actual = store.listItems();
    if (actual == expected)
        return true;
    qWarning("%s: %lld rows, reference %lld", qPrintable(describe(store)), qlonglong(actual.size()),
             qlonglong(expected.size()));
    const QStringList a = ids(actual);
    const QStringList b = ids(expected);
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i] || !(actual[i] == expected[i])) {
            qWarning("first difference at %lld: %s vs %s", qlonglong(i), qPrintable(a[i]), qPrintable(b[i]));
            break;
        }
    }
    return false;
}

// The day sections carried over with the rows, against sections made afresh from them.
bool sameSections(const MailStore &store)
{
    return store.mailLists().listSections() == DaySection::group(store.listItems());
}

bool sameCounts(const MailStore &store, const QList<MailboxSelection> &which)
{
    const double now = Timestamp::now();
    bool same = true;
    for (const MailboxSelection &selection : which) {
        const int unread = store.unreadCount(selection);
        const int unseen = store.mailLists().unseenCount(selection);
        const int expectedUnread = ListReference::unreadCount(store, selection, now);
        const int expectedUnseen = ListReference::unseenCount(store, selection, now);
        if (unread != expectedUnread || unseen != expectedUnseen) {
            qWarning("counts of %d/%s/%s: unread %d vs %d, unseen %d vs %d", int(selection.kind()),
                     qPrintable(selection.id()), qPrintable(selection.rawPath()), unread, expectedUnread, unseen,
                     expectedUnseen);
            same = false;
        }
    }
    return same;
}

bool sameTabCounts(const MailStore &store)
{
    const double now = Timestamp::now();
    int sum = 0;
    for (InboxCategory category : allCases<InboxCategory>()) {
        const int expected = ListReference::categoryUnread(store, category, now);
        sum += expected;
        if (store.mailLists().categoryUnread(category) != expected) {
            qWarning("tab %d: %d vs %d", int(category), store.mailLists().categoryUnread(category), expected);
            return false;
        }
    }
    return store.mailLists().allTabsUnread() == sum;
}

bool sameFolderCounts(const MailStore &store)
{
    for (const QList<Folder> &list : store.folders()) {
        for (const Folder &folder : list) {
            if (store.mailLists().folderUnread(folder) != ListReference::folderUnread(store, folder))
                return false;
        }
    }
    return true;
}

// Every selection with every filter (or only without one when `everyFilter` is false), every tab of the
// inboxes, every count, and three searches.
void checkEverything(MailStore &store, bool everyFilter = true)
{
    for (const MailboxSelection &selection : selections()) {
        store.setSelection(selection);
        for (ListFilter filter : allCases<ListFilter>()) {
            if (!everyFilter && filter != ListFilter::none && filter != ListFilter::unread)
                continue;
            store.listScope().setFilter(filter);
            QVERIFY(sameList(store));
            if (!isInbox(selection) || (filter != ListFilter::none && filter != ListFilter::unread))
                continue;
            for (InboxCategory category : allCases<InboxCategory>()) {
                store.setCategory(category);
                QVERIFY(sameList(store));
            }
            store.setAllTabs(true);
            QVERIFY(sameList(store));
            store.setCategory(InboxCategory::primary);
        }
        store.listScope().setFilter(ListFilter::none);
        if (isInbox(selection) || selection.kind() == MailboxSelection::Case::starred)
            QVERIFY(sameTabCounts(store));
    }
    QVERIFY(sameCounts(store, selections()));
    QVERIFY(sameFolderCounts(store));
    QCOMPARE(store.mailLists().smartBoxCounts(), ListReference::smartBoxCounts(store, Timestamp::now()));
    for (const MailboxSelection &selection :
         {MailboxSelection::allInboxes(), MailboxSelection::allTrash(), MailboxSelection::label(u"l1"_qs)}) {
        store.setSelection(selection);
        for (const QString &query : {u"invoice"_qs, u"from:d3.example"_qs, u"   "_qs}) {
            store.setSearchText(query);
            QVERIFY(sameList(store));
        }
        store.setSearchText(QString());
    }
}

} // namespace

void tst_ListBuilding::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<MailStore>(m_dir->path());
}

void tst_ListBuilding::cleanup()
{
    m_store.reset();
    m_dir.reset();
}

void tst_ListBuilding::agreesWithReference()
{
    MailStore &store = *m_store;
    fill(store, 7, generatedMessages());
    QVERIFY(store.listItems().size() > 100);
    checkEverything(store);

    // The same mailbox seen from a workspace, with a focused account, with conversations off and the smart
    // inbox off, and with a VIP filter.
    store.setWorkspaceID(u"w1"_qs);
    checkEverything(store, false);
    store.listScope().setFocusedAccountID(accountID(1));
    checkEverything(store, false);
    store.listScope().setFocusedAccountID(accountID(5));
    store.setWorkspaceID(std::nullopt);
    store.changeSettings([](AppSettings &settings) {
        settings.groupConversations = false;
        settings.smartInbox = false;
        settings.showSnoozedInInbox = true;
    });
    checkEverything(store, false);
    store.listScope().setFocusedAccountID(std::nullopt);
    store.setSelection(MailboxSelection::vips());
    store.listScope().setVipFilter(senderAddress(2));
    QVERIFY(sameList(store));
    QVERIFY(sameCounts(store, {MailboxSelection::vips()}));
}

namespace {

// Drawn from the ids in order, not in the table's hash order, which differs from run to run: a seed then
// picks the same messages every time. Sorted here: the store's own order would wait for a warm-up.
MessageSummary anyMessage(const MailStore &store, QRandomGenerator &random)
{
    QList<QString> keys = store.messages().keys();
    std::sort(keys.begin(), keys.end());
    return store.messages().value(keys[random.bounded(keys.size())]);
}

// The same, outside Sent: a message leaving Sent may take an address off the written-to set, which only a
// recount tells, and the list is then built afresh rather than followed.
MessageSummary anyMessageOutsideSent(const MailStore &store, QRandomGenerator &random)
{
    MessageSummary message = anyMessage(store, random);
    while (store.role(message) == FolderRole::sent)
        message = anyMessage(store, random);
    return message;
}

// One of four changes to one message: its read state (0), its flag (1), its folder (2) or its snooze (3);
// false for any other `what`.
bool changeOneMessage(MailStore &store, MessageSummary message, int what, QRandomGenerator &random)
{
    switch (what) {
    case 0:
        store.setSeen({message.id}, !message.seen, true);
        return true;
    case 1:
        message.flagged = !message.flagged;
        break;
    case 2:
        message.folderRawPath = folderPaths[random.bounded(folderPaths.size())];
        break;
    case 3:
        message.snoozedUntil = random.bounded(2) ? std::optional<double>(Timestamp::now() + 3600) : std::nullopt;
        break;
    default:
        return false;
    }
    store.setMessage(message);
    return true;
}

} // namespace

void tst_ListBuilding::agreesAfterRandomChanges()
{
    MailStore &store = *m_store;
    fill(store, 11, generatedMessages());
    QRandomGenerator random(99);
    const QList<MailboxSelection> all = selections();
    for (int round = 0; round < 300; ++round) {
        // Warm the caches that the change must invalidate.
        const MailboxSelection selection = all[random.bounded(all.size())];
        store.setSelection(selection);
        store.listScope().setFilter(ListFilter(random.bounded(6)));
        if (isInbox(selection))
            store.setCategory(InboxCategory(random.bounded(4)));
        const MailboxSelection counted = all[random.bounded(all.size())];
        const InboxCategory tab = InboxCategory(random.bounded(4));
        store.listItems();
        store.unreadCount(counted);
        store.unreadCount(MailboxSelection::allInboxes());
        store.mailLists().categoryUnread(tab);
        store.mailLists().smartBoxCounts();
        const Folder someFolder = store.folders().value(accountID(int(random.bounded(accountCount)))).value(0);
        store.mailLists().folderUnread(someFolder);

        // A saved copy of the table (as the writer thread holds one) makes the next change copy it.
        const MessageTable snapshot = round % 3 == 0 ? store.messages() : MessageTable();
        MessageSummary message = anyMessage(store, random);
        const int what = int(random.bounded(14));
        switch (changeOneMessage(store, message, what, random) ? -1 : what) {
        case 4:
            store.changeSettings([&](AppSettings &settings) { settings.blockedSenders.append(message.from.email.toLower()); });
            break;
        case 5:
            store.changeSettings([&](AppSettings &settings) { settings.senderTabs.insert(message.from.email.toLower(), InboxCategory(random.bounded(4))); });
            break;
        case 6:
            store.changeSettings([&](AppSettings &settings) { settings.groupConversations = !settings.groupConversations; });
            break;
        case 7:
            store.changeSettings([&](AppSettings &settings) {
                settings.smartInbox = !settings.smartInbox;
                settings.countUnreadIn = {InboxCategory(random.bounded(4))};
                settings.showSnoozedInInbox = random.bounded(2);
            });
            break;
        case 8:
            message.category = InboxCategory(random.bounded(4));
            message.pinned = !message.pinned;
            store.setMessage(message);
            break;
        case 9:
            store.listScope().setFocusedAccountID(random.bounded(2) ? std::optional<QString>(accountID(int(random.bounded(accountCount)))) : std::nullopt);
            break;
        case 10:
            store.setWorkspaceID(random.bounded(2) ? std::optional<QString>(u"w1"_qs) : std::nullopt);
            break;
        case 11: {
            QList<Account> accounts = store.accounts();
            Account &account = accounts[random.bounded(accounts.size())];
            account.inAllInboxes = !account.inAllInboxes;
            account.roleOverrides.insert(u"archive"_qs, folderPaths[random.bounded(folderPaths.size())]);
            store.setAccounts(accounts);
            break;
        }
        case 12:
            store.removeMessage(message.id);
            break;
        case 13: {
            QList<QString> vips = store.vips();
            vips.append(message.from.email.toLower());
            store.userCollections().setVips(vips);
            break;
        }
        }
        const double now = Timestamp::now();
        if (!sameList(store) || store.unreadCount(counted) != ListReference::unreadCount(store, counted, now)
            || store.unreadCount(MailboxSelection::allInboxes())
                != ListReference::unreadCount(store, MailboxSelection::allInboxes(), now)
            || store.mailLists().categoryUnread(tab) != ListReference::categoryUnread(store, tab, now)
            || store.mailLists().folderUnread(someFolder) != ListReference::folderUnread(store, someFolder)
            // The reference classifies every message afresh: compare the boxes every tenth round.
            || (round % 10 == 0 && store.mailLists().smartBoxCounts() != ListReference::smartBoxCounts(store, now)))
            QFAIL(qPrintable(u"after change %1 in round %2"_qs.arg(what).arg(round)));
    }
    checkEverything(store, false);
}

namespace {

// A store with one account whose folders carry every role, holding `messages`; the sample mailbox is gone.
void smallMailbox(MailStore &store, const QList<MessageSummary> &messages)
{
    store.setAccounts({StoreFixtures::account(u"a"_qs, u"me@own.example"_qs)});
    store.setFolders({{u"a"_qs,
                       {StoreFixtures::folder(u"a"_qs, u"INBOX"_qs, FolderRole::inbox),
                        StoreFixtures::folder(u"a"_qs, u"Sent"_qs, FolderRole::sent),
                        StoreFixtures::folder(u"a"_qs, u"Drafts"_qs, FolderRole::drafts),
                        StoreFixtures::folder(u"a"_qs, u"Archive"_qs, FolderRole::archive),
                        StoreFixtures::folder(u"a"_qs, u"All"_qs, FolderRole::all),
                        StoreFixtures::folder(u"a"_qs, u"Trash"_qs, FolderRole::trash)}}});
    MessageTable byID;
    for (const MessageSummary &message : messages)
        byID.insert(message.id, message);
    store.setMessages(byID);
}

MessageSummary mail(const QString &id, const QString &path, double date, const QString &from = u"x@d.example"_qs)
{
    MessageSummary message = StoreFixtures::message(u"a"_qs, path, 1, date);
    message.id = id;
    message.messageID = id + u"@d.example"_qs;
    message.from = MailAddress{QString(), from};
    return message;
}

} // namespace

namespace {

// One kind of change to a single message, as the window's actions and new mail make them.
enum class Change {
    read,
    flag,
    label,
    pinAndDate,
    snooze,
    moveInPlace,
    moveAsNewID,
    remove,
    arrival,
    arrivalInSent,
    leaveSent,
    senderAndCategory,
    preview,
    copyArrives,
};

void change(MailStore &store, Change kind, QRandomGenerator &random, int round)
{
    const QList<QString> keys = store.messages().keys();
    MessageSummary message = store.messages().value(keys[random.bounded(keys.size())]);
    const QString fresh = u"new/%1"_qs.arg(round, 4, 10, QChar(u'0'));
    switch (kind) {
    case Change::read:
        store.setSeen({message.id}, !message.seen, false);
        return;
    case Change::flag:
        message.flagged = !message.flagged;
        break;
    case Change::label:
        message.labelIDs = message.labelIDs.isEmpty() ? QList<QString>{u"l2"_qs} : QList<QString>();
        break;
    case Change::pinAndDate:
        message.pinned = !message.pinned;
        message.date -= 3600;
        break;
    case Change::snooze:
        message.snoozedUntil = message.snoozedUntil ? std::nullopt : std::optional<double>(Timestamp::now() + 3600);
        break;
    case Change::moveInPlace:
        message.folderRawPath = folderPaths[random.bounded(folderPaths.size())];
        break;
    case Change::moveAsNewID:
        store.removeMessage(message.id);
        message.id = fresh;
        message.folderRawPath = folderPaths[random.bounded(folderPaths.size())];
        break;
    case Change::remove:
        store.removeMessage(message.id);
        return;
    case Change::arrival:
        message.id = fresh;
        message.messageID = fresh + u"@gen.example"_qs;
        message.folderRawPath = u"INBOX"_qs;
        message.from = MailAddress{QString(), senderAddress(int(random.bounded(200)))};
        message.category = InboxCategory(random.bounded(4));
        message.seen = false;
        break;
    case Change::arrivalInSent:
        message.id = fresh;
        message.messageID = fresh + u"@gen.example"_qs;
        message.folderRawPath = u"Sent"_qs;
        message.from = MailAddress{QString(), u"me1@own1.example"_qs};
        message.to = {MailAddress{QString(), senderAddress(int(random.bounded(200)))}};
        break;
    case Change::leaveSent:
        message.folderRawPath = message.folderRawPath == u"Sent" ? u"Archive"_qs : u"Sent"_qs;
        message.to = {MailAddress{QString(), senderAddress(int(random.bounded(200)))}};
        break;
    case Change::senderAndCategory:
        message.from = MailAddress{QString(), senderAddress(int(random.bounded(200)))};
        message.category = InboxCategory(random.bounded(4));
        message.important = !message.important;
        break;
    case Change::preview:
        // A body download fills the preview in, which can give the message a topic, and so a tab and a box.
        message.preview = QList<QString>{u"Your verification code"_qs, u"Your receipt"_qs, u"Flight itinerary"_qs,
                                         QString()}[random.bounded(4)];
        break;
    case Change::copyArrives:
        message.id = fresh;
        message.folderRawPath = QList<QString>{u"INBOX"_qs, u"All"_qs, u"Archive"_qs}[random.bounded(3)];
        break;
    }
    store.setMessage(message);
}

} // namespace

void tst_ListBuilding::agreesAfterChanges_data()
{
    QTest::addColumn<Change>("kind");
    QTest::newRow("read or unread") << Change::read;
    QTest::newRow("flag") << Change::flag;
    QTest::newRow("label") << Change::label;
    QTest::newRow("pin and date") << Change::pinAndDate;
    QTest::newRow("snooze") << Change::snooze;
    QTest::newRow("move, same id") << Change::moveInPlace;
    QTest::newRow("move, new id") << Change::moveAsNewID;
    QTest::newRow("delete") << Change::remove;
    QTest::newRow("arrival") << Change::arrival;
    QTest::newRow("arrival in Sent") << Change::arrivalInSent;
    QTest::newRow("into or out of Sent") << Change::leaveSent;
    QTest::newRow("sender and category") << Change::senderAndCategory;
    QTest::newRow("preview") << Change::preview;
    QTest::newRow("copy in another folder") << Change::copyArrives;
}

// A single change brings the cached list, the tally, the tabs, the smart box and unread counts up to date in
// place instead of rebuilding them: they must still agree with the reference in every view, with and
// without conversations, filters and tabs.
void tst_ListBuilding::agreesAfterChanges()
{
    QFETCH(Change, kind);
    MailStore &store = *m_store;
    fill(store, 5, generatedMessages() / 4);
    QRandomGenerator random(31);
    const QList<MailboxSelection> all = selections();
    for (int round = 0; round < 40; ++round) {
        if (round == 20)
            store.changeSettings([](AppSettings &settings) { settings.groupConversations = !settings.groupConversations; });
        const MailboxSelection selection = all[random.bounded(all.size())];
        const MailboxSelection counted = all[random.bounded(all.size())];
        store.setSelection(selection);
        store.listScope().setFilter(random.bounded(4) == 0 ? ListFilter(random.bounded(6)) : ListFilter::none);
        if (isInbox(selection))
            store.setCategory(InboxCategory(random.bounded(4)));
        store.mailLists().listSections();
        store.unreadCount(selection);
        store.mailLists().unseenCount(counted);
        store.mailLists().categoryUnread(InboxCategory::primary);
        store.mailLists().smartBoxCounts();

        change(store, kind, random, round);
        const double now = Timestamp::now();
        QVERIFY2(sameList(store), qPrintable(u"round %1"_qs.arg(round)));
        QVERIFY2(sameSections(store), qPrintable(u"round %1"_qs.arg(round)));
        QCOMPARE(store.unreadCount(selection), ListReference::unreadCount(store, selection, now));
        QCOMPARE(store.mailLists().unseenCount(counted), ListReference::unseenCount(store, counted, now));
        QVERIFY(sameTabCounts(store));
        QCOMPARE(store.mailLists().smartBoxCounts(), ListReference::smartBoxCounts(store, now));
        if (round % 10 == 0) {
            QVERIFY(sameCounts(store, all));
            QVERIFY(sameFolderCounts(store));
        }
    }
}

namespace {

// What the window does to a selection of several messages at once, and what the server reports about them
// meanwhile; `mixed` picks one of the others each round.
enum class Action {
    archive,
    moveToFolder,
    trash,
    deleteForever,
    archiveThenUndo,
    flag,
    pin,
    label,
    read,
    replyArrives,
    movedElsewhere,
    renamedBySync,
    mixed,
};

// New inbox mail in the conversations of the given messages, as a sync pass hands it over: some of it from a
// blocked sender, which the store moves to Spam on its own, and some a copy of a stored message that another
// client filed with other headers, so that its copies sit in two conversations.
void repliesArrive(MailStore &store, const QList<QString> &ids, QRandomGenerator &random, int round)
{
    QList<MessageSummary> arrived;
    for (qsizetype i = 0; i < ids.size() && i < 6; ++i) {
        const MessageSummary parent = store.messages().value(ids[i]);
        MessageSummary reply = parent;
        reply.id = u"%1/INBOX/reply-%2-%3"_qs.arg(parent.accountID).arg(round).arg(i);
        reply.folderRawPath = u"INBOX"_qs;
        reply.uid = 0;
        reply.messageID = reply.id + u"@gen.example"_qs;
        reply.inReplyTo = parent.messageID;
        reply.references = parent.references.isEmpty() && !parent.messageID.isEmpty() ? QList<QString>{parent.messageID}
                                                                                     : parent.references;
        reply.date = parent.date + 60 * double(random.bounded(3));
        reply.seen = false;
        reply.pinned = false;
        reply.from = MailAddress{QString(), i % 3 == 2 ? senderAddress(5) : senderAddress(int(random.bounded(200)))};
        if (i % 4 == 3) {
            const QList<QString> keys = store.messages().keys();
            const MessageSummary other = store.messages().value(keys[random.bounded(keys.size())]);
            if (other.accountID == parent.accountID && !other.messageID.isEmpty())
                reply.messageID = other.messageID;
        }
        store.setMessage(reply);
        arrived.append(reply);
    }
    store.arrivals().arrived(arrived);
}

// Another client moved single messages, not their conversations: the sync pass reports each in its new
// folder, under the same id when the server keeps it and under a new one when it does not.
void movedElsewhere(MailStore &store, const QList<QString> &ids, QRandomGenerator &random, int round)
{
    for (qsizetype i = 0; i < ids.size(); ++i) {
        MessageSummary message = store.messages().value(ids[i]);
        if (message.id.isEmpty())
            continue;
        message.folderRawPath = folderPaths[random.bounded(folderPaths.size())];
        if (random.bounded(2)) {
            store.removeMessage(message.id);
            message.id = u"%1/%2/moved-%3-%4"_qs.arg(message.accountID, message.folderRawPath).arg(round).arg(i);
        }
        store.setMessage(message);
    }
}

// A sync pass hands the messages back under new ids in one batch, every removal before every arrival: a sender's
// votes all leave before they come back, and the mail put back meanwhile is judged under the verdict of the
// moment.
void renamedBySync(MailStore &store, const QList<QString> &ids, int round)
{
    QList<MessageSummary> put;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        MessageSummary message = store.messages().value(ids[i]);
        message.id = u"%1/%2/renamed-%3-%4"_qs.arg(message.accountID, message.folderRawPath).arg(round).arg(i);
        put.append(message);
    }
    store.changeMessages(put, ids);
}

void act(MailStore &store, Action action, const QList<QString> &ids, QRandomGenerator &random, int round)
{
    switch (action) {
    case Action::archive:
        store.move(ids, FolderRole::archive, u"Archived"_qs);
        return;
    case Action::moveToFolder: {
        // Into a folder of the first message's own account, with the rest of the selection where it belongs.
        const QString accountID = store.messages().value(ids.first()).accountID;
        const QList<Folder> folders = store.folders().value(accountID);
        if (!folders.isEmpty())
            store.move(ids, folders[random.bounded(folders.size())]);
        return;
    }
    case Action::trash:
        store.trash(ids);
        return;
    case Action::deleteForever:
        store.deleteForever(ids);
        return;
    case Action::archiveThenUndo:
        store.move(ids, FolderRole::archive, u"Archived"_qs);
        store.undoLast();
        return;
    case Action::flag:
        store.organiser().setFlagged(ids, random.bounded(2), true);
        return;
    case Action::pin:
        store.organiser().togglePin(ids);
        return;
    case Action::label:
        store.organiser().toggleLabel(u"l1"_qs, ids);
        return;
    case Action::read:
        store.setSeen(ids, random.bounded(2), true);
        return;
    case Action::replyArrives:
        repliesArrive(store, ids, random, round);
        return;
    case Action::movedElsewhere:
        movedElsewhere(store, ids, random, round);
        return;
    case Action::renamedBySync:
        renamedBySync(store, ids, round);
        return;
    case Action::mixed:
        act(store, Action(random.bounded(int(Action::mixed))), ids, random, round);
        return;
    }
}

} // namespace

void tst_ListBuilding::agreesAfterActions_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("archive") << Action::archive;
    QTest::newRow("move to a folder") << Action::moveToFolder;
    QTest::newRow("trash") << Action::trash;
    QTest::newRow("delete for good") << Action::deleteForever;
    QTest::newRow("archive, then undo") << Action::archiveThenUndo;
    QTest::newRow("flag") << Action::flag;
    QTest::newRow("pin") << Action::pin;
    QTest::newRow("label") << Action::label;
    QTest::newRow("read state") << Action::read;
    QTest::newRow("new mail joins conversations") << Action::replyArrives;
    QTest::newRow("single messages moved by the server") << Action::movedElsewhere;
    QTest::newRow("renamed by a sync batch") << Action::renamedBySync;
    QTest::newRow("a random sequence of all of them") << Action::mixed;
}

// An action on several rows at once changes message after message; the list, the counts and the tabs carried
// over each of them must end where a rebuild would, whichever rows were chosen, with and without conversations
// and with one tab or all of them shown. Each seed makes its own mailbox and choices; a random sequence keeps
// each view for several actions, so that one list carries them all.
void tst_ListBuilding::agreesAfterActions()
{
    QFETCH(Action, action);
    const QList<MailboxSelection> all = selections();
    const bool sequence = action == Action::mixed;
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QTemporaryDir dir;
        MailStore store(dir.path());
        fill(store, seed, generatedMessages() / 20);
        store.changeSettings([seed](AppSettings &settings) { settings.groupConversations = seed % 2; });
        QRandomGenerator random(seed);
        for (int round = 0; round < (sequence ? 24 : 6); ++round) {
            if (!sequence || round % 4 == 0) {
                const MailboxSelection selection = all[random.bounded(all.size())];
                store.setSelection(selection);
                store.listScope().setFilter(random.bounded(4) == 0 ? ListFilter(random.bounded(6)) : ListFilter::none);
                store.setAllTabs(random.bounded(2));
                if (isInbox(selection))
                    store.setCategory(InboxCategory(random.bounded(4)));
            }
            const QList<ListItem> &rows = store.listItems();
            store.mailLists().listSections();
            store.unreadCount(MailboxSelection::allInboxes());
            store.mailLists().categoryUnread(InboxCategory::primary);
            store.mailLists().smartBoxCounts();
            if (rows.isEmpty())
                continue;
            // A run of rows, as a shift-click selects them, or rows picked here and there.
            QList<QString> chosen;
            const qsizetype first = random.bounded(rows.size());
            const qsizetype count = 1 + random.bounded(40);
            const bool run = random.bounded(2);
            for (qsizetype i = 0; i < count; ++i) {
                const qsizetype at = run ? first + i : random.bounded(rows.size());
                if (at < rows.size() && !chosen.contains(rows[at].message.id))
                    chosen.append(rows[at].message.id);
            }
            // Every other round a reader keeps the rows it was shown, as a list model does: they stay as they were.
            const QList<ListItem> shown = round % 2 ? rows : QList<ListItem>();
            const QStringList shownIDs = ids(shown);
            act(store, action, chosen, random, round);
            const QString where = u"seed %1 round %2"_qs.arg(seed).arg(round);
            const double now = Timestamp::now();
            QVERIFY2(sameList(store), qPrintable(where));
            QVERIFY2(sameSections(store), qPrintable(where));
            QCOMPARE(ids(shown), shownIDs);
            QVERIFY2(sameTabCounts(store), qPrintable(where));
            QCOMPARE(store.unreadCount(MailboxSelection::allInboxes()),
                     ListReference::unreadCount(store, MailboxSelection::allInboxes(), now));
            QCOMPARE(store.mailLists().smartBoxCounts(), ListReference::smartBoxCounts(store, now));
        }
        QVERIFY(sameCounts(store, all));
        QVERIFY(sameFolderCounts(store));
    }
}

void tst_ListBuilding::equalDatesKeepPositionOrder()
{
    // Rows with the same date come in id order, on every rebuild.
    smallMailbox(*m_store, {mail(u"c"_qs, u"INBOX"_qs, 100), mail(u"a"_qs, u"INBOX"_qs, 100),
                            mail(u"b"_qs, u"INBOX"_qs, 100), mail(u"d"_qs, u"INBOX"_qs, 200)});
    m_store->setAllTabs(true);
    QCOMPARE(ids(m_store->listItems()), (QStringList{u"d"_qs, u"a"_qs, u"b"_qs, u"c"_qs}));
    const std::int64_t built = m_store->mailLists().listCacheRev();
    m_store->listItems();
    QCOMPARE(m_store->mailLists().listCacheRev(), built);
    m_store->listScope().setFilter(ListFilter::unread);
    m_store->listItems();
    m_store->listScope().setFilter(ListFilter::none);
    QCOMPARE(ids(m_store->listItems()), (QStringList{u"d"_qs, u"a"_qs, u"b"_qs, u"c"_qs}));
    QCOMPARE(m_store->mailLists().listCacheRev(), built + 2);
}

// The ordered list points into the message table. A change while someone holds a copy detaches the table;
// once the copy is dropped, the old storage is freed and the list must not point into it (ASan reads it).
void tst_ListBuilding::orderSurvivesASharedTable()
{
    smallMailbox(*m_store, {mail(u"a"_qs, u"INBOX"_qs, 100), mail(u"b"_qs, u"INBOX"_qs, 200),
                            mail(u"c"_qs, u"Archive"_qs, 300)});
    m_store->setAllTabs(true);
    const std::function<void(MailStore &)> changes[] = {
        [](MailStore &store) {
            MessageSummary read = store.messages().value(u"b"_qs);
            read.seen = true;
            store.setMessage(read);
        },
        [](MailStore &store) { store.setMessage(mail(u"d"_qs, u"INBOX"_qs, 50)); },
        [](MailStore &store) { store.removeMessage(u"a"_qs); },
    };
    for (const auto &change : changes) {
        QCOMPARE(m_store->mailLists().orderedMessages().size(), m_store->messages().size());
        std::optional<MessageTable> copy = m_store->messages();
        change(*m_store);
        copy.reset();
        QStringList ordered;
        for (const MessageSummary *message : m_store->mailLists().orderedMessages()) {
            QCOMPARE(message, &*m_store->messages().constFind(message->id));
            ordered << message->id;
        }
        QStringList expected = m_store->messages().keys();
        expected.sort();
        QCOMPARE(ordered, expected);
        QVERIFY(sameList(*m_store));
    }
}

// A whole table of at least this many messages is warmed up on workers, the shown list with it.
constexpr int warmedUpMessages = 3'000;

// A one-core machine sizes the global pool to one thread, which the warm-up itself takes: its slices must
// still run, or the first list read waits for ever.
void tst_ListBuilding::warmUpOnOnePoolThread()
{
    QThreadPool &global = *QThreadPool::globalInstance();
    const int threads = global.maxThreadCount();
    const auto restore = qScopeGuard([&] { global.setMaxThreadCount(threads); });
    global.setMaxThreadCount(1);
    fill(*m_store, 17, warmedUpMessages);
    m_store->setMessages(MessageTable(m_store->messages()));
    QVERIFY(sameList(*m_store));
}

// Whole batches that land while a warm-up runs (a backfill) neither wait for it nor start one each: one more
// follows it, of the table as it is then, and the list agrees with one made afresh.
void tst_ListBuilding::batchesShareOneWarmUp()
{
    MailStore &store = *m_store;
    fill(store, 29, warmedUpMessages);
    store.setSelection(MailboxSelection::allInboxes());
    QVERIFY(sameList(store));
    // The pool's one thread is held, so the warm-up of the first batch stays queued behind it; a store that
    // waited for it would be let go after a while and start one per batch.
    QThreadPool &global = *QThreadPool::globalInstance();
    const int threads = global.maxThreadCount();
    const auto restore = qScopeGuard([&] { global.setMaxThreadCount(threads); });
    global.setMaxThreadCount(1);
    QSemaphore held, batchesDone;
    global.start([&held] { held.acquire(); });
    std::thread release([&] {
        batchesDone.tryAcquire(1, 5000);
        held.release();
    });
    const MessageSummary model = store.messages().cbegin().value();
    const std::int64_t before = store.mailLists().warmUpsStarted();
    for (int batch = 0; batch < 5; ++batch) {
        QList<MessageSummary> put;
        for (int i = 0; i < 1000; ++i) {
            MessageSummary message = model;
            message.id = u"batch-%1-%2"_qs.arg(batch).arg(i);
            message.messageID = u"<%1@batch.example>"_qs.arg(message.id);
            message.date -= batch * 1000 + i;
            put.append(message);
        }
        store.changeMessages(put);
    }
    const std::int64_t during = store.mailLists().warmUpsStarted() - before;
    batchesDone.release();
    release.join();
    QCOMPARE(during, 1);
    QTRY_COMPARE(store.mailLists().warmUpsStarted() - before, 2);
    QVERIFY(sameList(store));
    QCOMPARE(store.mailLists().warmUpsStarted() - before, 2);
}

namespace {

enum class Held { read, flag, move, snooze, remove, arrive };

} // namespace

void tst_ListBuilding::changesWhileWarmingUp_data()
{
    QTest::addColumn<QList<Held>>("changes");
    QTest::addColumn<bool>("conversations");
    // A whole batch lands after the changes: they can no longer be made again on the warm-up's result.
    QTest::addColumn<bool>("batchAfter");
    const QList<Held> mixed{Held::read,   Held::move,   Held::arrive, Held::flag, Held::remove,
                            Held::snooze, Held::read,   Held::move,   Held::remove, Held::arrive};
    for (const bool conversations : {true, false}) {
        const char *grouping = conversations ? "conversations" : "messages";
        QTest::addRow("read state, %s", grouping) << QList<Held>{Held::read} << conversations << false;
        QTest::addRow("flag, %s", grouping) << QList<Held>{Held::flag} << conversations << false;
        QTest::addRow("moved, %s", grouping) << QList<Held>{Held::move} << conversations << false;
        QTest::addRow("snoozed, %s", grouping) << QList<Held>{Held::snooze} << conversations << false;
        QTest::addRow("removed, %s", grouping) << QList<Held>{Held::remove} << conversations << false;
        QTest::addRow("arrived, %s", grouping) << QList<Held>{Held::arrive} << conversations << false;
        QTest::addRow("one message read and unread again, %s", grouping)
            << QList<Held>{Held::read, Held::read} << conversations << false;
        QTest::addRow("a run of each kind, %s", grouping) << mixed << conversations << false;
        QTest::addRow("a run, then a whole batch, %s", grouping) << mixed << conversations << true;
    }
}

// Single changes made while the warm-up of a replaced table runs do not wait for it (it is still queued once
// they return), and what the list and the counts show once it is over agrees with the reference.
void tst_ListBuilding::changesWhileWarmingUp()
{
    QFETCH(QList<Held>, changes);
    QFETCH(bool, conversations);
    QFETCH(bool, batchAfter);
    MailStore &store = *m_store;
    fill(store, 31, warmedUpMessages);
    store.changeSettings([conversations](AppSettings &settings) { settings.groupConversations = conversations; });
    store.setSelection(MailboxSelection::allInboxes());
    QVERIFY(sameList(store));
    store.unreadCount(MailboxSelection::allInboxes());
    store.mailLists().categoryUnread(InboxCategory::primary);
    store.mailLists().smartBoxCounts();
    const std::int64_t mark = store.mailLists().rowEditMark();

    HeldPool pool;
    store.setMessages(MessageTable(store.messages()));
    QVERIFY(store.mailLists().warmingUp());
    QRandomGenerator random(37);
    QString last;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        // The same message again where a change repeats, else any message.
        const bool again = i > 0 && changes[i] == changes[i - 1] && store.messages().contains(last);
        MessageSummary message = again ? store.messages().value(last)
                                 : changes.size() == 1 ? anyMessageOutsideSent(store, random)
                                                       : anyMessage(store, random);
        last = message.id;
        switch (changes[i]) {
        case Held::read:
            QVERIFY(changeOneMessage(store, message, 0, random));
            break;
        case Held::flag:
            QVERIFY(changeOneMessage(store, message, 1, random));
            break;
        case Held::move:
            QVERIFY(changeOneMessage(store, message, 2, random));
            break;
        case Held::snooze:
            QVERIFY(changeOneMessage(store, message, 3, random));
            break;
        case Held::remove:
            store.removeMessage(message.id);
            break;
        case Held::arrive:
            message.id += u"-arrived"_qs;
            message.seen = false;
            store.setMessage(message);
            break;
        }
        QVERIFY2(store.mailLists().warmingUp(), "a single change waited for the warm-up");
    }
    if (batchAfter) {
        QList<MessageSummary> batch;
        const MessageSummary model = store.messages().cbegin().value();
        for (int i = 0; i < warmedUpMessages / 2; ++i) {
            MessageSummary message = model;
            message.id = u"batch-%1"_qs.arg(i);
            message.messageID = u"<%1@batch.example>"_qs.arg(message.id);
            message.date -= i;
            batch.append(message);
        }
        store.changeMessages(batch);
    }
    pool.release();
    QTRY_VERIFY(!store.mailLists().warmingUp());
    const double now = Timestamp::now();
    QVERIFY(sameList(store));
    // The new rows differ from the old ones by a few changes, which a reader of the old ones follows.
    if (changes.size() == 1)
        QVERIFY(store.mailLists().rowEditsSince(mark));
    QVERIFY(sameSections(store));
    QVERIFY(sameTabCounts(store));
    QVERIFY(sameFolderCounts(store));
    QCOMPARE(store.unreadCount(MailboxSelection::allInboxes()),
             ListReference::unreadCount(store, MailboxSelection::allInboxes(), now));
    QCOMPARE(store.mailLists().smartBoxCounts(), ListReference::smartBoxCounts(store, now));
}

// The list a warm-up builds on a worker for the selection shown when it starts: after a load from disk, for
// every selection (smart folders and boxes fall back to the main thread), filter and tab, with conversations
// on and off, and with a change or a new filter between the warm-up's start and the first read.
void tst_ListBuilding::warmedUpListAgrees()
{
    {
        MailStore seed(m_dir->path());
        fill(seed, 13, warmedUpMessages);
        seed.changeSettings([](AppSettings &settings) {
            settings.demoMode = false;
            settings.keepMonths = 1000;
        });
        seed.saveNow();
        seed.persistence().flush();
    }
    m_store = std::make_unique<MailStore>(m_dir->path());
    MailStore &store = *m_store;
    QVERIFY(store.messages().size() >= warmedUpMessages);
    QVERIFY(sameList(store));

    const auto warmUp = [&store] { store.setMessages(MessageTable(store.messages())); };
    const QList<MailboxSelection> all = selections();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (i == all.size() / 2)
            store.changeSettings([](AppSettings &settings) { settings.groupConversations = false; });
        store.setSelection(all[i]);
        for (ListFilter filter : {ListFilter::none, ListFilter::unread, ListFilter::waiting}) {
            store.listScope().setFilter(filter);
            warmUp();
            QVERIFY(sameList(store));
        }
        store.listScope().setFilter(ListFilter::none);
        if (!isInbox(all[i]))
            continue;
        for (InboxCategory category : allCases<InboxCategory>()) {
            store.setCategory(category);
            warmUp();
            QVERIFY(sameList(store));
        }
        store.setAllTabs(true);
        warmUp();
        QVERIFY(sameList(store));
    }

    store.setSelection(MailboxSelection::allInboxes());
    warmUp();
    store.listScope().setFilter(ListFilter::unread);
    QVERIFY(sameList(store));
    store.listScope().setFilter(ListFilter::none);
    warmUp();
    MessageSummary read = store.listItems().constFirst().message;
    warmUp();
    read.seen = !read.seen;
    store.setMessage(read);
    QVERIFY(sameList(store));
}

namespace {

// What the list card asks for while the warm-up of a load runs.
constexpr qsizetype firstRowCount = 100;
// No tab: all of them.
constexpr int allTabs = -1;

} // namespace

void tst_ListBuilding::firstRowsBeforeTheWarmUp_data()
{
    QTest::addColumn<bool>("conversations");
    QTest::addColumn<MailboxSelection>("selection");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("search");
    // Whether first rows are given; else the list reads the store itself and waits for the warm-up.
    QTest::addColumn<bool>("given");
    // Whether the list holds no row, where first rows are given.
    QTest::addColumn<bool>("empty");
    const int primary = int(InboxCategory::primary);
    const int none = int(ListFilter::none);
    for (const bool conversations : {true, false}) {
        const char *grouping = conversations ? "conversations" : "messages";
        QTest::addRow("a label nothing carries, %s", grouping)
            << conversations << MailboxSelection::label(u"gone"_qs) << primary << none << QString() << true << true;
        QTest::addRow("an unknown account's inbox, %s", grouping)
            << conversations << MailboxSelection::accountInbox(u"gone"_qs) << primary << none << QString() << true
            << true;
        QTest::addRow("all inboxes, %s", grouping)
            << conversations << MailboxSelection::allInboxes() << primary << none << QString() << true << false;
        QTest::addRow("all inboxes, updates tab, %s", grouping) << conversations << MailboxSelection::allInboxes()
                                                                 << int(InboxCategory::updates) << none << QString() << true << false;
        QTest::addRow("all inboxes, every tab, %s", grouping)
            << conversations << MailboxSelection::allInboxes() << allTabs << none << QString() << true << false;
        QTest::addRow("all inboxes, unread, %s", grouping)
            << conversations << MailboxSelection::allInboxes() << primary << int(ListFilter::unread) << QString() << true << false;
        QTest::addRow("an account's inbox, %s", grouping)
            << conversations << MailboxSelection::accountInbox(accountID(3)) << primary << none << QString() << true << false;
        QTest::addRow("a folder, %s", grouping) << conversations
                                               << MailboxSelection::folder(accountID(2), u"Archive"_qs) << primary
                                               << none << QString() << true << false;
        QTest::addRow("a label, %s", grouping)
            << conversations << MailboxSelection::label(u"l1"_qs) << primary << none << QString() << true << false;
        QTest::addRow("starred, %s", grouping)
            << conversations << MailboxSelection::starred() << primary << none << QString() << true << false;
        QTest::addRow("all sent, waiting, %s", grouping) << conversations << MailboxSelection::allSent() << primary
                                                         << int(ListFilter::waiting) << QString() << true << false;
        QTest::addRow("all trash, %s", grouping)
            << conversations << MailboxSelection::allTrash() << primary << none << QString() << true << false;
    }
    QTest::addRow("a smart folder: not given")
        << true << MailboxSelection::smart(u"sf1"_qs) << primary << none << QString() << false << false;
    QTest::addRow("a smart box: not given")
        << true << MailboxSelection::box(SmartBox(0)) << primary << none << QString() << false << false;
    QTest::addRow("a search: not given")
        << true << MailboxSelection::allInboxes() << primary << none << u"invoice"_qs << false << false;
}

// After a load, the rows the list begins with come while the warm-up is still queued, and they are the first
// rows of the whole list once it is taken over.
void tst_ListBuilding::firstRowsBeforeTheWarmUp()
{
    QFETCH(bool, conversations);
    QFETCH(MailboxSelection, selection);
    QFETCH(int, tab);
    QFETCH(int, filter);
    QFETCH(QString, search);
    QFETCH(bool, given);
    QFETCH(bool, empty);
    {
        MailStore seed(m_dir->path());
        fill(seed, 43, warmedUpMessages);
        seed.changeSettings([conversations](AppSettings &settings) {
            settings.demoMode = false;
            settings.keepMonths = 1000;
            settings.groupConversations = conversations;
        });
        seed.saveNow();
        seed.persistence().flush();
    }
    m_store.reset();
    HeldPool pool;
    m_store = std::make_unique<MailStore>(m_dir->path());
    MailStore &store = *m_store;
    QVERIFY2(store.mailLists().warmingUp(), "the load waited for its warm-up");
    store.setSelection(selection);
    if (tab == allTabs)
        store.setAllTabs(true);
    else
        store.setCategory(InboxCategory(tab));
    store.listScope().setFilter(ListFilter(filter));
    store.setSearchText(search);
    const std::optional<QList<ListItem>> first = store.mailLists().firstRows(firstRowCount);
    // Where first rows are given, so is whether there are any (the reading card's title asks that).
    const std::optional<bool> emptyBefore = given ? std::optional(store.mailLists().listEmpty()) : std::nullopt;
    QVERIFY2(store.mailLists().warmingUp(), "the first rows waited for the warm-up");
    pool.release();
    QTRY_VERIFY(!store.mailLists().warmingUp());
    QCOMPARE(first.has_value(), given);
    const QList<ListItem> whole = ListReference::listItems(store, Timestamp::now());
    QCOMPARE(store.mailLists().listEmpty(), whole.isEmpty());
    if (!first)
        return;
    QCOMPARE(whole.isEmpty(), empty);
    QCOMPARE(*emptyBefore, empty);
    QCOMPARE(first->size(), std::min(whole.size(), firstRowCount));
    QCOMPARE(ids(*first), ids(whole.first(first->size())));
    QVERIFY(*first == whole.first(first->size()));
    QVERIFY(sameList(store));
    QVERIFY(!store.mailLists().firstRows(firstRowCount));
}

// The sidebar's counts a warm-up works out beside the list after a whole table arrives, followed through
// single changes from then on, against counts made afresh. A new warm-up starts every tenth change.
void tst_ListBuilding::warmedUpCountsFollowChanges()
{
    MailStore &store = *m_store;
    fill(store, 19, warmedUpMessages);
    store.setSelection(MailboxSelection::allInboxes());
    QList<MailboxSelection> counted;
    for (int kind = 0; kind <= int(MailboxSelection::Case::allTrash); ++kind)
        counted.append(*MailboxSelection::unified(MailboxSelection::Case(kind)));
    for (int account = 0; account < accountCount; ++account)
        counted.append(MailboxSelection::accountInbox(accountID(account)));
    QRandomGenerator random(23);
    for (int round = 0; round < 60; ++round) {
        if (round % 10 == 0)
            store.setMessages(MessageTable(store.messages()));
        MessageSummary message = anyMessage(store, random);
        const int what = int(random.bounded(6));
        switch (changeOneMessage(store, message, what, random) ? -1 : what) {
        case 4:
            store.removeMessage(message.id);
            break;
        case 5:
            message.id += u"-copy"_qs;
            message.seen = false;
            message.category = InboxCategory(random.bounded(4));
            store.setMessage(message);
            break;
        }
        const QString after = u"after change %1 in round %2"_qs.arg(what).arg(round);
        QVERIFY2(sameCounts(store, counted), qPrintable(after));
        QVERIFY2(sameTabCounts(store), qPrintable(after));
        QVERIFY2(sameFolderCounts(store), qPrintable(after));
        QVERIFY2(store.mailLists().smartBoxCounts() == ListReference::smartBoxCounts(store, Timestamp::now()),
            qPrintable(after));
    }
}

void tst_ListBuilding::tabDecision_data()
{
    QTest::addColumn<QList<InboxCategory>>("categories");
    QTest::addColumn<QList<bool>>("important");
    QTest::addColumn<InboxCategory>("expected");
    using C = InboxCategory;
    QTest::newRow("two promotions, one primary") << QList<C>{C::promotions, C::promotions, C::primary}
                                                << QList<bool>{false, false, false} << C::promotions;
    QTest::newRow("two primary, one promotions") << QList<C>{C::primary, C::primary, C::promotions}
                                                << QList<bool>{false, false, false} << C::primary;
    QTest::newRow("half primary stays primary") << QList<C>{C::primary, C::updates} << QList<bool>{false, false}
                                               << C::primary;
    QTest::newRow("social beats updates on a tie") << QList<C>{C::social, C::updates, C::social, C::updates}
                                                  << QList<bool>{false, false, false, false} << C::social;
    QTest::newRow("promotions beats social on a tie") << QList<C>{C::promotions, C::social, C::promotions, C::social}
                                                     << QList<bool>{false, false, false, false} << C::promotions;
    QTest::newRow("single important update") << QList<C>{C::updates} << QList<bool>{true} << C::primary;
    QTest::newRow("single important promotion") << QList<C>{C::promotions} << QList<bool>{true} << C::promotions;
}

void tst_ListBuilding::tabDecision()
{
    QFETCH(QList<InboxCategory>, categories);
    QFETCH(QList<bool>, important);
    QFETCH(InboxCategory, expected);
    QList<MessageSummary> messages;
    for (qsizetype i = 0; i < categories.size(); ++i) {
        MessageSummary message = mail(u"m%1"_qs.arg(i), u"INBOX"_qs, 100 + i, u"News@Shop.example"_qs);
        message.subject = u"Hello"_qs;
        message.preview = QString();
        message.category = categories[i];
        message.important = important[i];
        messages.append(message);
    }
    smallMailbox(*m_store, messages);
    for (const MessageSummary &message : messages)
        QCOMPARE(m_store->mailLists().tab(m_store->messages().value(message.id)), expected);

    // Writing to the sender makes every message of it Primary; a Bcc does not count.
    MessageSummary sent = mail(u"s"_qs, u"Sent"_qs, 50, u"me@own.example"_qs);
    sent.to = {};
    sent.bcc = {MailAddress{QString(), u"news@shop.example"_qs}};
    m_store->setMessage(sent);
    if (expected != InboxCategory::primary && categories.size() > 1)
        QCOMPARE(m_store->mailLists().tab(m_store->messages().value(u"m0"_qs)), expected);
    sent.cc = sent.bcc;
    m_store->setMessage(sent);
    QCOMPARE(m_store->mailLists().tab(m_store->messages().value(u"m0"_qs)), InboxCategory::primary);

    // The user's choice wins over everything, a sign-in code included.
    MessageSummary coded = m_store->messages().value(u"m0"_qs);
    coded.code = u"123456"_qs;
    m_store->setMessage(coded);
    m_store->changeSettings([](AppSettings &settings) { settings.senderTabs.insert(u"news@shop.example"_qs, InboxCategory::social); });
    QCOMPARE(m_store->mailLists().tab(m_store->messages().value(u"m0"_qs)), InboxCategory::social);
}

void tst_ListBuilding::duplicatesAndConversations()
{
    MessageSummary archived = mail(u"1-archive"_qs, u"Archive"_qs, 100);
    MessageSummary inbox = archived;
    inbox.id = u"2-inbox"_qs;
    inbox.folderRawPath = u"INBOX"_qs;
    archived.flagged = inbox.flagged = true;
    MessageSummary reply = mail(u"3-reply"_qs, u"INBOX"_qs, 200, u"y@d.example"_qs);
    reply.references = {archived.messageID};
    reply.seen = true;
    MessageSummary old = mail(u"4-old"_qs, u"INBOX"_qs, 50);
    old.references = {archived.messageID};
    old.pinned = true;
    smallMailbox(*m_store, {archived, inbox, reply, old});

    // The starred view shows the message once, as its inbox copy.
    m_store->setSelection(MailboxSelection::starred());
    QCOMPARE(ids(m_store->listItems()), QStringList{u"2-inbox"_qs});

    // One row for the conversation, under its newest message; an older pinned message does not pin it.
    m_store->setSelection(MailboxSelection::allInboxes());
    m_store->setAllTabs(true);
    const QList<ListItem> rows = m_store->listItems();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].message.id, u"3-reply"_qs);
    QCOMPARE(rows[0].count, 3);
    QVERIFY(rows[0].unreadInThread);
    QCOMPARE(rows[0].participants.size(), 2);

    m_store->changeSettings([](AppSettings &settings) { settings.groupConversations = false; });
    QCOMPARE(ids(m_store->listItems()), (QStringList{u"4-old"_qs, u"3-reply"_qs, u"2-inbox"_qs}));
}

void tst_ListBuilding::expandAndConversation()
{
    MessageSummary first = mail(u"1"_qs, u"INBOX"_qs, 100);
    MessageSummary second = mail(u"2"_qs, u"INBOX"_qs, 200);
    second.references = {first.messageID};
    MessageSummary sentReply = mail(u"3"_qs, u"Sent"_qs, 300, u"me@own.example"_qs);
    sentReply.references = {first.messageID};
    MessageSummary allMailCopy = second;
    allMailCopy.id = u"4"_qs;
    allMailCopy.folderRawPath = u"All"_qs;
    MessageSummary trashed = mail(u"5"_qs, u"Trash"_qs, 250);
    trashed.references = {first.messageID};
    MessageSummary named = mail(u"6"_qs, u"Archive"_qs, 50);
    named.messageID = u"named@d.example"_qs;
    first.inReplyTo = named.messageID;
    first.references = {};
    second.references = {first.messageID};
    smallMailbox(*m_store, {first, second, sentReply, allMailCopy, trashed, named});

    // Conversations off: the ids come back exactly as given.
    m_store->changeSettings([](AppSettings &settings) { settings.groupConversations = false; });
    QCOMPARE(m_store->mailLists().expand({u"2"_qs, u"2"_qs, u"gone"_qs}),
             (QList<QString>{u"2"_qs, u"2"_qs, u"gone"_qs}));
    m_store->changeSettings([](AppSettings &settings) { settings.groupConversations = true; });
    QList<QString> expanded = m_store->mailLists().expand({u"2"_qs, u"2"_qs, u"gone"_qs});
    std::sort(expanded.begin(), expanded.end());
    // The sent reply and the trashed message are not in the inbox; the all-mail copy is not either.
    QCOMPARE(expanded, QList<QString>{u"2"_qs});
    m_store->setSelection(MailboxSelection::folder(u"a"_qs, u"Sent"_qs));
    expanded = m_store->mailLists().expand({u"2"_qs});
    std::sort(expanded.begin(), expanded.end());
    QCOMPARE(expanded, (QList<QString>{u"2"_qs, u"3"_qs}));

    // Oldest first, across folders, one copy per Message-ID, no trash, the message named in its headers.
    QList<QString> conversation;
    for (const MessageSummary &each : m_store->mailLists().conversation(m_store->messages().value(u"1"_qs)))
        conversation.append(each.id);
    QCOMPARE(conversation, (QList<QString>{u"6"_qs, u"1"_qs}));
    conversation.clear();
    for (const MessageSummary &each : m_store->mailLists().conversation(m_store->messages().value(u"2"_qs)))
        conversation.append(each.id);
    QCOMPARE(conversation.size(), 3);
    QCOMPARE(conversation.first(), u"1"_qs);
    QCOMPARE(conversation.last(), u"3"_qs);
}

void tst_ListBuilding::selectionKeepsFocusOnlyWhileListed()
{
    MessageSummary starred = mail(u"1"_qs, u"INBOX"_qs, 100);
    starred.flagged = true;
    starred.seen = true;
    smallMailbox(*m_store, {starred, mail(u"2"_qs, u"INBOX"_qs, 50)});
    m_store->setAllTabs(true);
    m_store->open(u"1"_qs);
    m_store->setSelection(MailboxSelection::starred());
    QCOMPARE(m_store->focusedID(), std::optional<QString>(u"1"_qs));
    QCOMPARE(m_store->selectedIDs(), QSet<QString>{u"1"_qs});
    m_store->setSelection(MailboxSelection::allDrafts());
    QCOMPARE(m_store->focusedID(), std::nullopt);
    QVERIFY(m_store->selectedIDs().isEmpty());
    QVERIFY(m_store->navigation().actionTargets().isEmpty());

    // Going to an account's inbox keeps the tab; going to Starred resets it and the filter.
    m_store->setSelection(MailboxSelection::allInboxes());
    m_store->setCategory(InboxCategory::social);
    m_store->listScope().setFilter(ListFilter::unread);
    m_store->setSelection(MailboxSelection::accountInbox(u"a"_qs));
    QCOMPARE(m_store->listScope().category(), InboxCategory::social);
    m_store->setSelection(MailboxSelection::starred());
    QCOMPARE(m_store->listScope().category(), InboxCategory::primary);
    QCOMPARE(m_store->listScope().filter(), ListFilter::none);

    // moveFocus: nothing focused opens the first (1) or last (-1) row; no wrap-around.
    m_store->setSelection(MailboxSelection::allInboxes());
    m_store->setAllTabs(true);
    m_store->navigation().moveFocus(-1);
    QCOMPARE(m_store->focusedID(), std::optional<QString>(u"2"_qs));
    m_store->navigation().moveFocus(1);
    QCOMPARE(m_store->focusedID(), std::optional<QString>(u"2"_qs));
    m_store->navigation().moveFocus(-5);
    QCOMPARE(m_store->focusedID(), std::optional<QString>(u"1"_qs));
    QCOMPARE(m_store->navigation().actionTargets(), QList<QString>{u"1"_qs});
}

void tst_ListBuilding::reveal_data()
{
    QTest::addColumn<RailSection>("rail");
    QTest::addColumn<MailboxSelection>("selection");
    QTest::addColumn<QString>("id");
    QTest::addColumn<MailboxSelection>("shows");
    QTest::addColumn<InboxCategory>("tab");
    const MailboxSelection all = MailboxSelection::allInboxes();
    const MailboxSelection own = MailboxSelection::accountInbox(u"a"_qs);
    // Every row starts on the updates tab; the inbox message sits on the social one.
    QTest::newRow("inbox message from Starred: the unified inbox, its tab")
        << RailSection::mail << MailboxSelection::starred() << u"in"_qs << all << InboxCategory::social;
    // Reveal leaves the tab to the selection change, which resets it on leaving the inboxes.
    QTest::newRow("archived message: its folder")
        << RailSection::mail << all << u"old"_qs << MailboxSelection::folder(u"a"_qs, u"Archive"_qs)
        << InboxCategory::primary;
    QTest::newRow("already shown in its account's inbox: stays, the tab follows")
        << RailSection::mail << own << u"in"_qs << own << InboxCategory::social;
    QTest::newRow("from the contacts: back to mail first")
        << RailSection::contacts << all << u"in"_qs << all << InboxCategory::social;
    QTest::newRow("a message the store no longer has: nothing changes")
        << RailSection::contacts << MailboxSelection::starred() << u"gone"_qs << MailboxSelection::starred()
        << InboxCategory::updates;
}

void tst_ListBuilding::reveal()
{
    QFETCH(RailSection, rail);
    QFETCH(MailboxSelection, selection);
    QFETCH(QString, id);
    QFETCH(MailboxSelection, shows);
    QFETCH(InboxCategory, tab);
    MessageSummary social = mail(u"in"_qs, u"INBOX"_qs, 100);
    social.category = InboxCategory::social;
    smallMailbox(*m_store, {social, mail(u"old"_qs, u"Archive"_qs, 50)});
    m_store->setSelection(selection);
    m_store->setCategory(InboxCategory::updates);
    m_store->setRail(rail);

    const bool known = m_store->messages().contains(id);
    QCOMPARE(m_store->navigation().reveal(id), known);
    QCOMPARE(m_store->rail(), known ? RailSection::mail : rail);
    QCOMPARE(m_store->selection(), shows);
    QCOMPARE(m_store->listScope().category(), tab);
    QCOMPARE(m_store->focusedID(), known ? std::optional<QString>(id) : std::nullopt);
}

void tst_ListBuilding::markReadPolicies()
{
    smallMailbox(*m_store, {mail(u"1"_qs, u"INBOX"_qs, 100), mail(u"2"_qs, u"INBOX"_qs, 50)});
    m_store->setAllTabs(true);
    m_store->changeSettings([](AppSettings &settings) { settings.markRead = MarkReadPolicy::never; });
    m_store->open(u"1"_qs);
    QVERIFY(!m_store->messages().value(u"1"_qs).seen);

    // On leave: moving down marks the message left behind, not the one opened.
    m_store->changeSettings([](AppSettings &settings) { settings.markRead = MarkReadPolicy::onLeave; });
    m_store->navigation().moveFocus(1);
    QVERIFY(m_store->messages().value(u"1"_qs).seen);
    QVERIFY(!m_store->messages().value(u"2"_qs).seen);
    // On the last row, moving down marks it read and opens it again.
    m_store->navigation().moveFocus(1);
    QVERIFY(m_store->messages().value(u"2"_qs).seen);
    QCOMPARE(m_store->focusedID(), std::optional<QString>(u"2"_qs));
    QVERIFY(m_store->undoStack().isEmpty());

    m_store->setSeen({u"1"_qs, u"2"_qs}, false, true);
    QCOMPARE(m_store->undoStack().size(), 1);
    QCOMPARE(m_store->undoStack().last().title, u"Mark as Unread"_qs);
    m_store->changeSettings([](AppSettings &settings) { settings.markRead = MarkReadPolicy::immediately; });
    m_store->open(u"1"_qs);
    QVERIFY(m_store->messages().value(u"1"_qs).seen);
    QVERIFY(m_store->userCollections().knownSenders().contains(u"x@d.example"_qs));
}

void tst_ListBuilding::layout_data()
{
    QTest::addColumn<double>("window");
    QTest::addColumn<bool>("readerHidden");
    QTest::addColumn<double>("storedSidebar");
    QTest::addColumn<double>("storedList");
    QTest::addColumn<std::optional<double>>("liveList");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("sidebar");
    QTest::addColumn<double>("list");
    const std::optional<double> none;
    const int full = int(MailStore::SidebarMode::full);
    const int icons = int(MailStore::SidebarMode::icons);
    const int hidden = int(MailStore::SidebarMode::hidden);
    QTest::newRow("1324, narrow wish") << 1324.0 << false << 50.0 << 310.0 << none << full << 228.0 << 310.0;
    QTest::newRow("1324, wide wish") << 1324.0 << false << 900.0 << 100.0 << none << full << 340.0 << 260.0;
    QTest::newRow("1324, widest list") << 1324.0 << false << 900.0 << 2000.0 << none << full << 340.0 << 510.0;
    QTest::newRow("980 leaves 380 for the reader") << 980.0 << false << 300.0 << 310.0 << none << full << 246.0 << 260.0;
    QTest::newRow("980, live list") << 980.0 << false << 300.0 << 310.0 << std::optional<double>(400) << full << 246.0 << 260.0;
    QTest::newRow("658, smallest") << 658.0 << false << 236.0 << 310.0 << none << hidden << 228.0 << 260.0;
    QTest::newRow("820, icons") << 820.0 << false << 236.0 << 310.0 << none << icons << 228.0 << 310.0;
    QTest::newRow("820, reader away") << 820.0 << true << 236.0 << 310.0 << none << full << 236.0 << 260.0;
}

void tst_ListBuilding::layout()
{
    QFETCH(double, window);
    QFETCH(bool, readerHidden);
    QFETCH(double, storedSidebar);
    QFETCH(double, storedList);
    QFETCH(std::optional<double>, liveList);
    m_store->changeSettings([&](AppSettings &settings) {
        settings.readerHidden = readerHidden;
        settings.sidebarWidth = storedSidebar;
        settings.listWidth = storedList;
        settings.showRail = true;
        settings.layout = MailLayout::columns;
        settings.sidebarCollapsed = false;
    });
    m_store->windowColumns().setWindowWidth(window);
    m_store->windowColumns().setLiveListWidth(liveList);
    QTEST(int(m_store->sidebarMode()), "mode");
    QTEST(m_store->windowColumns().sidebarWidth(), "sidebar");
    QTEST(m_store->listWidth(), "list");
}

void tst_ListBuilding::layoutCommands()
{
    MailStore &store = *m_store;
    store.changeSettings([](AppSettings &settings) {
        settings.showRail = true;
        settings.readerHidden = false;
        settings.sidebarCollapsed = false;
    });
    store.windowColumns().setWindowWidth(820);
    store.windowColumns().toggleSidebar();
    QVERIFY(store.windowColumns().sidebarFloating());
    store.windowColumns().hideSidebar();
    QVERIFY(!store.windowColumns().sidebarFloating());
    QVERIFY(!store.settings().sidebarCollapsed);

    store.windowColumns().setWindowWidth(1324);
    store.windowColumns().hideSidebar();
    QCOMPARE(store.sidebarMode(), MailStore::SidebarMode::icons);
    store.windowColumns().showSidebar();
    QCOMPARE(store.sidebarMode(), MailStore::SidebarMode::full);

    store.windowState().setWideReaderOpen(true);
    store.windowColumns().applyLayout(MailLayout::focus);
    QVERIFY(store.settings().sidebarCollapsed);
    QVERIFY(!store.windowState().wideReaderOpen());
    store.windowColumns().applyLayout(MailLayout::compact);
    QVERIFY(store.settings().compactMode && !store.settings().sidebarCollapsed);
    store.windowColumns().toggleReader();
    store.windowColumns().applyLayout(MailLayout::wide);
    QVERIFY(!store.settings().readerHidden && !store.settings().compactMode);
    QVERIFY(store.windowColumns().isWide());
    store.setRail(RailSection::notes);
    QVERIFY(!store.windowColumns().isWide());
}

void tst_ListBuilding::titles()
{
    smallMailbox(*m_store, {});
    MailStore &store = *m_store;
    Account second = StoreFixtures::account(u"b"_qs, u"team@other.example"_qs);
    QList<Account> accounts = store.accounts();
    accounts[0].name = u"Work"_qs;
    accounts[0].roleOverrides = {{u"archive"_qs, u"Nowhere"_qs}};
    accounts.append(second);
    store.setAccounts(accounts);
    const QList<std::pair<MailboxSelection, QString>> cases{
        {MailboxSelection::label(u"gone"_qs), u"Label"_qs},
        {MailboxSelection::smart(u"gone"_qs), u"Smart Folder"_qs},
        {MailboxSelection::box(SmartBox::codes), u"Codes & Links"_qs},
        {MailboxSelection::folder(u"a"_qs, u"INBOX"_qs), u"Work"_qs},
        {MailboxSelection::folder(u"a"_qs, u"Archive"_qs), u"Archive"_qs},
        {MailboxSelection::folder(u"a"_qs, u"Old/Gone"_qs), u"Old/Gone"_qs},
        {MailboxSelection::accountInbox(u"zz"_qs), u"Inbox"_qs},
        {MailboxSelection::allInboxes(), u"All Inboxes"_qs},
        {MailboxSelection::needsReply(), u"Needs Reply"_qs},
        {MailboxSelection::scheduled(), u"Scheduled"_qs},
    };
    for (const auto &[selection, title] : cases) {
        store.setSelection(selection);
        QCOMPARE(store.mailboxTitles().listTitle(), title);
    }
    // The override names a folder the account lacks: the folder marked archive answers.
    QCOMPARE(store.folder(u"a"_qs, FolderRole::archive)->rawPath, u"Archive"_qs);

    store.setSelection(MailboxSelection::allInboxes());
    store.focusAccount(u"a"_qs);
    // Both accounts are called "Work": the rail account shows by its address's local part.
    QCOMPARE(store.mailboxTitles().listTitle(), u"me"_qs);
    QCOMPARE(store.membership().focusedAccount()->id, u"a"_qs);
    store.focusAccount(std::nullopt);
    store.setWorkspaces({Workspace{u"w"_qs, u"Home"_qs, WorkspaceTint(), {u"b"_qs}}});
    store.setWorkspaceID(u"w"_qs);
    QCOMPARE(store.mailboxTitles().listTitle(), u"Home"_qs);
    QCOMPARE(store.sidebarAccounts().size(), 1);
    store.focusAccount(u"a"_qs);
    QCOMPARE(store.membership().focusedAccount(), nullptr);
    store.setSearchText(u" x "_qs);
    QCOMPARE(store.mailboxTitles().listTitle(), u"Search"_qs);
}

void tst_ListBuilding::updatedText_data()
{
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("59 s") << 59.0 << u"Updated just now"_qs;
    QTest::newRow("60 s") << 60.0 << u"Updated 1 min ago"_qs;
    QTest::newRow("3599 s") << 3599.0 << u"Updated 59 min ago"_qs;
    QTest::newRow("3600 s") << 3600.0 << u"Updated at "_qs;
    QTest::newRow("clock set back") << -500.0 << u"Updated just now"_qs;
}

void tst_ListBuilding::updatedText()
{
    QFETCH(double, elapsed);
    QFETCH(QString, prefix);
    const double now = 1'760'000'000;
    m_store->syncProgress().setLastUpdated({{u"a"_qs, now - elapsed}});
    QVERIFY2(m_store->syncProgress().updatedText(now).startsWith(prefix),
             qPrintable(m_store->syncProgress().updatedText(now)));

    // Only sample accounts (the store's start): an error does not replace the time line.
    m_store->syncProgress().setSyncState({{u"a"_qs, SyncStatus{SyncStatus::Phase::error, u"Broken"_qs, false}}});
    QVERIFY(m_store->syncProgress().updatedText(now).startsWith(prefix));
    m_store->setAccounts({StoreFixtures::account(u"a"_qs)});
    QCOMPARE(m_store->syncProgress().updatedText(now), u"Broken"_qs);
    m_store->syncProgress().setSyncState({{u"a"_qs, SyncStatus{SyncStatus::Phase::error, u"Broken"_qs, false}},
                                          {u"b"_qs, SyncStatus{SyncStatus::Phase::syncing, {}, false}}});
    QCOMPARE(m_store->syncProgress().updatedText(now), u"Checking for mail…"_qs);
}

void tst_ListBuilding::scheduled()
{
    const double now = Timestamp::now();
    OutgoingMessage later;
    later.sendAt = now + 3600;
    OutgoingMessage undoWindow;
    undoWindow.sendAt = now + 5;
    undoWindow.isScheduled = false;
    OutgoingMessage failed = undoWindow;
    failed.deliveryError = u"Refused"_qs;
    failed.sendAt = now + 1;
    m_store->outbox().setOutgoing({later, undoWindow});
    QCOMPARE(m_store->mailboxTitles().scheduledMessages().size(), 1);
    QCOMPARE(m_store->mailboxTitles().scheduledTitle(), u"Scheduled"_qs);
    QCOMPARE(m_store->unreadCount(MailboxSelection::scheduled()), 1);
    m_store->outbox().setOutgoing({later, undoWindow, failed});
    QCOMPARE(m_store->mailboxTitles().scheduledMessages().first().id, failed.id);
    QCOMPARE(m_store->mailboxTitles().scheduledTitle(), u"Outbox"_qs);
    QCOMPARE(m_store->unreadCount(MailboxSelection::scheduled()), 2);
}

QTEST_GUILESS_MAIN(tst_ListBuilding)
#include "tst_ListBuilding.moc"
