/*
 * Checks the account rail's rows and its model without any window. Each test fills a fixture store
 * with accounts, workspaces, settings or messages, then either builds the rows straight from the
 * store or wraps the store in the rail model and reads its tile rows and item roles. The two
 * helpers turn store input and rows into short strings, so a whole column can be compared at once.
 * Clicks go through the model's activate method with a row key, and the store's focus, rail
 * section and window state are read back afterwards.
 */
#include "AccountRailModel.h"
#include "AccountRailRows.h"
#include "MailStore.h"
#include "SidebarFixture.h"
#include "StoreFixtures.h"

#include <QtTest>

using Row = SidebarRowData;

namespace {

// Tiles by title, accounts by their letters in brackets, dividers as "|", the add button as "+".
QStringList outline(const QList<Row> &rows)
{
    // A row with an empty account ID that is neither a divider nor an action is a tile and prints
    // its title; any row with an account ID prints its icon in brackets.
    QStringList lines;
    for (const Row &row : rows) {
        lines.append(row.kind == Row::Kind::divider ? u"|"_qs
                         : row.kind == Row::Kind::action ? u"+"_qs
                         : row.accountID.isEmpty() ? row.title
                                                   : u"["_qs + row.icon + u"]"_qs);
    }
    return lines;
}

// Accounts acct-1 ... acct-n named "Account 1" ...
QList<Account> accounts(int n)
{
    QList<Account> list;
    // Numbering starts at 1, so the IDs match keys used below such as app:account:acct-1, and n of
    // 0 gives an empty list.
    for (int i = 1; i <= n; ++i) {
        Account account = StoreFixtures::account(u"acct-"_qs + QString::number(i),
                                                 u"user"_qs + QString::number(i) + u"@fixture.example"_qs);
        account.name = u"Account "_qs + QString::number(i);
        list.append(account);
    }
    return list;
}

} // namespace

// The account rail's rules without a window: its column, the unread count of All Inboxes, the tile
// size, what is highlighted, what a click changes, and the picture menu.
class tst_AccountRail : public QObject {
    Q_OBJECT

private slots:
    void column_data()
    {
        QTest::addColumn<int>("accountCount");
        QTest::addColumn<bool>("tools");
        QTest::addColumn<QStringList>("column");
        // With no accounts the divider and add button are still there after the four tiles; with
        // tools off, the two accounts sit between the divider and the add button.
        QTest::newRow("no accounts") << 0 << true
                                     << QStringList{u"All Inboxes"_qs, u"Contacts"_qs, u"Notes"_qs, u"Templates"_qs, u"|"_qs, u"+"_qs};
        QTest::newRow("tools off: the divider follows All Inboxes")
            << 2 << false << QStringList{u"All Inboxes"_qs, u"|"_qs, u"[A1]"_qs, u"[A2]"_qs, u"+"_qs};
    }
    void column()
    {
        QFETCH(int, accountCount);
        QFETCH(bool, tools);
        QFETCH(QStringList, column);
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        store.setAccounts(accounts(accountCount));
        store.changeSettings([&](AppSettings &s) {
            // One flag drives all three tool tiles, so the tools column turns Contacts, Notes and
            // Templates on or off together.
            s.railShowsContacts = s.railShowsNotes = s.railShowsTemplates = tools;
        });
        const QList<Row> rows = AccountRailRows::build(store);
        QCOMPARE(outline(rows), column);
        // No messages are set, so the All Inboxes count is zero in both rows.
        QCOMPARE(findRow(rows, u"app:allInboxes")->count, 0);
    }

    void tileSize_data()
    {
        QTest::addColumn<int>("accountCount");
        QTest::addColumn<double>("size");
        // The size steps down with the account count: five gives 40, six and eight give 34, nine
        // gives 30. The first tile's height is its picture size plus 14, so 40 becomes 54.
        QTest::newRow("five") << 5 << 40.0;
        QTest::newRow("six") << 6 << 34.0;
        QTest::newRow("eight") << 8 << 34.0;
        QTest::newRow("nine") << 9 << 30.0;
    }
    void tileSize()
    {
        QFETCH(int, accountCount);
        QFETCH(double, size);
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        // Twelve accounts, the workspace holding as many as the row names: its count decides.
        store.setAccounts(accounts(12));
        Workspace some;
        for (int i = 1; i <= accountCount; ++i)
            some.accountIDs.append(u"acct-"_qs + QString::number(i));
        store.setWorkspaces({some});
        store.setWorkspaceID(some.id);
        const QList<Row> rows = AccountRailRows::build(store);
        const Row *first = findRow(rows, u"app:account:acct-1");
        QCOMPARE(first->avatarSize, size);
        QCOMPARE(first->height, size + 14);
        // Only the workspace's accounts become rows, so with nine of the twelve chosen, exactly
        // nine rows carry an account ID.
        QCOMPARE(std::count_if(rows.cbegin(), rows.cend(), [](const Row &row) { return !row.accountID.isEmpty(); }),
                 accountCount);
    }

    void countsAndTexts()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        QList<Account> list = accounts(2);
        list[0].name = u"Work"_qs;
        // The padded address shows that the tooltip below trims it.
        list[0].email = u"  work@fixture.example \n"_qs;
        list[1].inAllInboxes = false;
        store.setAccounts(list);
        // Three messages in acct-1 and 120 in acct-2 give counts on both sides of the badge's
        // limit.
        for (std::uint32_t uid = 1; uid <= 3; ++uid)
            store.setMessage(StoreFixtures::message(u"acct-1"_qs, u"INBOX"_qs, uid, 1'700'000'000));
        for (std::uint32_t uid = 1; uid <= 120; ++uid)
            store.setMessage(StoreFixtures::message(u"acct-2"_qs, u"INBOX"_qs, uid, 1'700'000'000));
        store.setFolders({{u"acct-1"_qs, {StoreFixtures::folder(u"acct-1"_qs, u"INBOX"_qs, FolderRole::inbox)}},
                          {u"acct-2"_qs, {StoreFixtures::folder(u"acct-2"_qs, u"INBOX"_qs, FolderRole::inbox)}}});

        AccountRailModel model(store);
        const QList<Row> &rows = model.tiles()->rows();
        // The account left out of All Inboxes adds nothing there, yet keeps its own badge.
        QCOMPARE(findRow(rows, u"app:allInboxes")->count, 3);
        QCOMPARE(findRow(rows, u"app:allInboxes")->tooltip, u"All Inboxes — 3"_qs);
        const Row *work = findRow(rows, u"app:account:acct-1");
        QCOMPARE(work->tooltip, u"Work · work@fixture.example"_qs);
        QCOMPARE(work->subtitle, u"Work, Any IMAP, 3 unread"_qs);
        // Reads the badge text through the model's item roles, as a view would, rather than from
        // the row data; an unknown key yields "missing" so the comparison fails readably.
        const auto badge = [&](QStringView key) {
            for (int i = 0; i < model.tiles()->rowCount(); ++i) {
                const QModelIndex at = model.tiles()->index(i);
                if (at.data(SidebarRowModel::KeyRole).toString() == key)
                    return at.data(SidebarRowModel::CountTextRole).toString();
            }
            return u"missing"_qs;
        };
        QCOMPARE(badge(u"app:account:acct-1"), u"3"_qs);
        // 120 unread shows as 99+, while 3 shows as it is.
        QCOMPARE(badge(u"app:account:acct-2"), u"99+"_qs);
    }

    void highlightAndClicks()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        store.setAccounts(accounts(2));
        AccountRailModel model(store);
        const auto selected = [&] {
            QStringList lit;
            for (const Row &row : model.tiles()->rows()) {
                if (row.selected)
                    lit.append(row.key);
            }
            return lit;
        };
        // With nothing focused, only All Inboxes is lit at the start.
        QCOMPARE(selected(), QStringList{u"app:allInboxes"_qs});

        model.activate(u"app:account:acct-2"_qs);
        QCOMPARE(store.listScope().focusedAccountID(), u"acct-2"_qs);
        // The store announces its changes once per turn of the event loop.
        QTRY_COMPARE(selected(), QStringList{u"app:account:acct-2"_qs});

        // In a tool section only that tool is lit, and the focus stays.
        model.activate(u"app:tool:templates"_qs);
        QCOMPARE(store.rail(), RailSection::templates);
        QTRY_COMPARE(selected(), QStringList{u"app:tool:templates"_qs});
        QCOMPARE(store.listScope().focusedAccountID(), u"acct-2"_qs);

        model.activate(u"app:allInboxes"_qs);
        // Going back to All Inboxes both clears the focus and leaves the tool section for mail.
        QCOMPARE(store.listScope().focusedAccountID(), std::nullopt);
        QCOMPARE(store.rail(), RailSection::mail);
        QTRY_COMPARE(selected(), QStringList{u"app:allInboxes"_qs});

        model.activate(u"app:addAccount"_qs);
        // The add button changes the window state instead of the rail or the focus.
        QVERIFY(store.windowState().showAddAccount());
    }
};

QTEST_MAIN(tst_AccountRail)
#include "tst_AccountRail.moc"
