/*
 * Checks the expanded sidebar's rules without a window. SidebarRows::build, SidebarFolders,
 * SidebarText, SyncLine and SidebarDrop are called directly on a SidebarFixture's store.
 * SidebarModel is built on the same store to check clicks, menus, the label field, the smart
 * folder editor and drops. The model's rows follow the store only after the event loop turns,
 * hence the QTRY checks after changes. outline flattens rows to one string per row, with a sign
 * for each special kind, and a few tests open a MailStore on the sample mailbox in a temporary
 * folder instead of the fixture.
 */
#include "AccountPhotoMenuModel.h"
#include "Kit.h"
#include "LabelColors.h"
#include "MailStore.h"
#include "SyncStatus.h"
// After the store: moc cannot read <coroutine> when the clock header comes first.
#include "ManualClock.h"
#include "SidebarDrop.h"
#include "SidebarFixture.h"
#include "SidebarFolders.h"
#include "SidebarModel.h"
#include "SidebarRows.h"
#include "SidebarText.h"
#include "StoreFixtures.h"
#include "SyncLine.h"
#include "Timestamp.h"

#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Row = SidebarRowData;
using Phase = SyncStatus::Phase;

namespace {

// "Kind:title" of every row, heads and action rows included, spacers as "-".
QStringList outline(const QList<Row> &rows)
{
    // One string per row, in row order, so mid and indexOf positions match row indices.
    QStringList lines;
    for (const Row &row : rows) {
        // Kinds without a case fall to the title alone, as mailbox, account and folder rows do.
        switch (row.kind) {
        case Row::Kind::head: lines.append(u"# "_qs + row.title); break;
        case Row::Kind::spacer: lines.append(u"-"_qs); break;
        case Row::Kind::action: lines.append(u"+ "_qs + row.title); break;
        case Row::Kind::signIn: lines.append(u"! sign in"_qs); break;
        case Row::Kind::focusedHeader: lines.append(u"@ "_qs + row.title); break;
        // The new-label field row is written as fixed text, whatever its title holds.
        case Row::Kind::newLabel: lines.append(u"? label name"_qs); break;
        default: lines.append(row.title); break;
        }
    }
    return lines;
}

// Every fixture folder built here belongs to acct-1.
Folder folder(const QString &path, FolderRole role)
{
    return StoreFixtures::folder(u"acct-1"_qs, path, role);
}

} // namespace

// The sidebar's rules without a window: which rows it lists in which order and with which values,
// its texts and colours, what its clicks, menus and drops change in the store.
class tst_SidebarLogic : public QObject {
    Q_OBJECT

private slots:
    // Pairs the folders as stored with the paths SidebarFolders::listed is expected to return, in
    // order.
    void folderOrder_data()
    {
        QTest::addColumn<QList<Folder>>("stored");
        QTest::addColumn<QStringList>("listed");
        using R = FolderRole;
        // Role folders come first, in the order inbox, sent, trash. Custom folders follow, sorted
        // by lower-cased path, so "alpha" precedes "Beta"; All Mail is left out.
        QTest::newRow("roles first, custom by lower-cased path, all left out")
            << QList<Folder>{folder(u"Trash"_qs, R::trash), folder(u"INBOX"_qs, R::inbox), folder(u"Beta"_qs, R::other),
                             folder(u"alpha"_qs, R::other), folder(u"All Mail"_qs, R::all), folder(u"Sent"_qs, R::sent)}
            << QStringList{u"INBOX"_qs, u"Sent"_qs, u"Trash"_qs, u"alpha"_qs, u"Beta"_qs};
        QTest::newRow("second inbox never listed")
            << QList<Folder>{folder(u"INBOX"_qs, R::inbox), folder(u"Inbox2"_qs, R::inbox)} << QStringList{u"INBOX"_qs};
        QTest::newRow("flagged and snoozed left out")
            << QList<Folder>{folder(u"Starred"_qs, R::flagged), folder(u"Later"_qs, R::snoozed), folder(u"x"_qs, R::other)}
            << QStringList{u"x"_qs};
        // "work" and "Work" tie once lower-cased and keep their stored order, so the sort must be
        // stable.
        QTest::newRow("equal when lower-cased keep stored order")
            << QList<Folder>{folder(u"work"_qs, R::other), folder(u"Work"_qs, R::other)}
            << QStringList{u"work"_qs, u"Work"_qs};
        // Space (U+0020) sorts below "/" (U+002F), so "Work Notes" comes between "Work" and its
        // subfolder.
        QTest::newRow("space sorts before the delimiter")
            << QList<Folder>{folder(u"Work/Projects"_qs, R::other), folder(u"Work"_qs, R::other), folder(u"Work Notes"_qs, R::other)}
            << QStringList{u"Work"_qs, u"Work Notes"_qs, u"Work/Projects"_qs};
        // UTF-16 order would put the emoji (a surrogate pair) before U+FFFD.
        QTest::newRow("scalar values, not UTF-16 units")
            << QList<Folder>{folder(u"\U0001F600"_qs, R::other), folder(u"\uFFFD"_qs, R::other)}
            << QStringList{u"\uFFFD"_qs, u"\U0001F600"_qs};
        // Decomposed e + U+0301 composes to U+00E9, which sorts after f.
        QTest::newRow("composed forms compared")
            << QList<Folder>{folder(u"e\u0301t\u00E9"_qs, R::other), folder(u"f"_qs, R::other)}
            << QStringList{u"f"_qs, u"e\u0301t\u00E9"_qs};
        // An empty folder list lists nothing.
        QTest::newRow("no folders") << QList<Folder>{} << QStringList{};
    }
    // Compares only the listed paths, in order.
    void folderOrder()
    {
        QFETCH(QList<Folder>, stored);
        QFETCH(QStringList, listed);
        QStringList paths;
        for (const Folder &f : SidebarFolders::listed(stored))
            paths.append(f.path);
        QCOMPARE(paths, listed);
    }

    void texts()
    {
        // The badge caps at 999 and the small badge at 99; one past each cap adds "+".
        QCOMPARE(SidebarText::badge(999), u"999"_qs);
        QCOMPARE(SidebarText::badge(1000), u"999+"_qs);
        QCOMPARE(SidebarText::smallBadge(99), u"99"_qs);
        QCOMPARE(SidebarText::smallBadge(100), u"99+"_qs);
        QCOMPARE(SidebarText::trimBlanks(u"  Work\t"), u"Work"_qs);
        // Trims no-break, ideographic and em spaces as well as ASCII blanks.
        QCOMPARE(SidebarText::trimBlanks(u"\u00A0Work\u3000\u2003"), u"Work"_qs);
        // Line breaks stay, unlike QString::trimmed().
        QCOMPARE(SidebarText::trimBlanks(u"\nWork\r\n"), u"\nWork\r\n"_qs);
        // A string of blanks alone trims to an empty string.
        QCOMPARE(SidebarText::trimBlanks(u" \t "), QString());
        // A colour index of 10 gives tint 1, while 9 and both negative indexes give 0.
        QCOMPARE(SidebarText::accountTint(10), 1);
        QCOMPARE(SidebarText::accountTint(9), 0);
        QCOMPARE(SidebarText::accountTint(-1), 0);
        QCOMPARE(SidebarText::accountTint(-10), 0);
        // Colour names exist only for known label colours; any other value gives nullopt.
        QCOMPARE(SidebarText::labelColorName(0x14B8A6), u"Teal"_qs);
        QCOMPARE(SidebarText::labelColorName(0x123456), std::nullopt);
        // The nine colour names in order; labels() relies on this count when the tenth label wraps
        // to the first colour.
        QCOMPARE(SidebarModel::labelColorNames(),
                 (QStringList{u"Blue"_qs, u"Green"_qs, u"Yellow"_qs, u"Red"_qs, u"Purple"_qs, u"Pink"_qs,
                              u"Teal"_qs, u"Orange"_qs, u"Grey"_qs}));
    }

    // Phases travel as ints, because the data column is QList<int>; syncLine turns them back with
    // Phase(...). updatedAgo holds seconds before the fixed now.
    void syncLine_data()
    {
        QTest::addColumn<bool>("realAccount");
        QTest::addColumn<QList<int>>("phases");
        QTest::addColumn<QList<double>>("updatedAgo");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("amber");
        const auto p = [](std::initializer_list<Phase> list) {
            QList<int> out;
            for (Phase phase : list)
                out.append(int(phase));
            return out;
        };
        QTest::newRow("nothing") << true << QList<int>{} << QList<double>{} << u"Up to date"_qs << false;
        // With only demo accounts an error is hidden, and the line stays "Up to date" in green.
        QTest::newRow("sample accounts only, error") << false << p({Phase::error}) << QList<double>{} << u"Up to date"_qs << false;
        // Precedence: offline and syncing both win over an error, and an error wins over any
        // update age. All three show amber.
        QTest::newRow("offline before error") << true << p({Phase::offline, Phase::error}) << QList<double>{} << u"Offline"_qs << true;
        QTest::newRow("syncing before error") << true << p({Phase::syncing, Phase::error}) << QList<double>{}
                                              << u"Checking for mail…"_qs << true;
        QTest::newRow("connecting") << true << p({Phase::connecting}) << QList<double>{} << u"Checking for mail…"_qs << false;
        QTest::newRow("error over an update") << true << p({Phase::error}) << QList<double>{600}
                                              << u"Can't reach an account"_qs << true;
        // Under 60 s reads "just now". Minutes are rounded down, so 119 s gives 1 min and 3599 s
        // gives 59 min.
        QTest::newRow("59.9 s") << true << QList<int>{} << QList<double>{59.9} << u"Updated just now"_qs << false;
        QTest::newRow("60 s") << true << QList<int>{} << QList<double>{60} << u"Updated 1 min ago"_qs << false;
        QTest::newRow("119 s") << true << QList<int>{} << QList<double>{119} << u"Updated 1 min ago"_qs << false;
        QTest::newRow("3599 s") << true << QList<int>{} << QList<double>{3599} << u"Updated 59 min ago"_qs << false;
        // The most recent update counts: 180 s ago gives 3 min, not 40.
        QTest::newRow("latest of two") << true << QList<int>{} << QList<double>{2400, 180} << u"Updated 3 min ago"_qs << false;
        // A time after now also reads "just now".
        QTest::newRow("in the future") << true << QList<int>{} << QList<double>{-5} << u"Updated just now"_qs << false;
    }
    void syncLine()
    {
        QFETCH(bool, realAccount);
        QFETCH(QList<int>, phases);
        QFETCH(QList<double>, updatedAgo);
        QFETCH(QString, line);
        QFETCH(bool, amber);
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        if (!realAccount) {
            QList<Account> accounts = store.accounts();
            // Marks the fixture's single account as a demo account for the sample-only row.
            accounts.first().isDemo = true;
            store.setAccounts(accounts);
        }
        QHash<QString, SyncStatus> states;
        for (qsizetype i = 0; i < phases.size(); ++i)
            states.insert(u"state-"_qs + QString::number(i), {Phase(phases.at(i)), std::nullopt, false});
        store.syncProgress().setSyncState(states);
        // The fixed now; each entry is stored as now minus its age, so the line shows exactly the
        // age in the data.
        const double now = 1'800'000'000;
        QHash<QString, double> updated;
        for (qsizetype i = 0; i < updatedAgo.size(); ++i)
            updated.insert(u"acct-"_qs + QString::number(i), now - updatedAgo.at(i));
        store.syncProgress().setLastUpdated(updated);
        QCOMPARE(SyncLine::line(store, now), line);
        // Amber and green are compared as exact RGB values.
        QCOMPARE(SyncLine::statusColor(store), amber ? QColor(245, 158, 11) : QColor(34, 197, 94));
    }

    void syncLineHourAndTicks()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        const double updated = 1'800'000'000;
        store.syncProgress().setLastUpdated({{u"acct-1"_qs, updated}});
        // At exactly 3600 s the line switches to the clock time of the update, in the locale's
        // short format.
        QCOMPARE(SyncLine::line(store, updated + 3600),
                 u"Updated at "_qs + QLocale().toString(Timestamp::toDateTime(updated).time(), QLocale::ShortFormat));

        // Between ticks the line keeps its text; the next tick, at most 30 s later, moves it on.
        auto clock = std::make_shared<ManualClock>(updated + 40);
        SidebarModel model(store, false, clock);
        QCOMPARE(model.syncLine(), u"Updated just now"_qs);
        clock->jump(25);
        QCOMPARE(model.syncLine(), u"Updated just now"_qs);
        clock->advance(5);
        QCOMPARE(model.syncLine(), u"Updated 1 min ago"_qs);
        // A store change reads the line at once.
        store.syncProgress().setSyncState({{u"acct-1"_qs, {Phase::syncing, std::nullopt, false}}});
        QTRY_COMPARE(model.syncLine(), u"Checking for mail…"_qs);
    }

    // Each row gives the build flag for the rail, whether an account is focused, whether accounts
    // sit under All Inboxes, and the rows expected first.
    void everydayRows_data()
    {
        QTest::addColumn<bool>("withRail");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<bool>("nested");
        QTest::addColumn<QStringList>("head");
        // The shared tail after the top row or rows: the smart mailboxes, a spacer, then the role
        // mailboxes.
        const QStringList tail{u"Needs Reply"_qs, u"Starred"_qs, u"VIPs"_qs, u"-"_qs, u"Drafts"_qs, u"Sent"_qs,
                               u"Archive"_qs, u"Spam"_qs, u"Trash"_qs};
        QTest::newRow("rail, no focus") << true << false << false << (QStringList{u"All Inboxes"_qs} + tail);
        QTest::newRow("rail, focused account")
            << true << true << false << (QStringList{u"@ Work"_qs, u"Inbox"_qs} + tail);
        // Without the rail a focused account changes nothing at the top.
        QTest::newRow("no rail, focus not shown") << false << true << false << (QStringList{u"All Inboxes"_qs} + tail);
        QTest::newRow("no rail, accounts under All Inboxes")
            << false << false << true << (QStringList{u"All Inboxes"_qs, u"Work"_qs, u"+ Add Account"_qs} + tail);
    }
    void everydayRows()
    {
        QFETCH(bool, withRail);
        QFETCH(bool, focus);
        QFETCH(bool, nested);
        QFETCH(QStringList, head);
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        if (focus)
            store.focusAccount(u"acct-1"_qs);
        if (nested)
            store.changeSettings([](AppSettings &s) { s.sidebarAccounts = SidebarAccountsStyle::underAllInboxes; });
        const QList<Row> rows = SidebarRows::build(store, {withRail, false});
        QCOMPARE(outline(rows).mid(0, head.size()), head);
        const QStringList all = outline(rows);
        // The Accounts head appears only with neither the rail nor nesting, and Tools only without
        // the rail.
        QCOMPARE(all.contains(u"# Accounts"_qs), !withRail && !nested);
        QCOMPARE(all.contains(u"# Tools"_qs), !withRail);
        // These rows never carry a count, whatever they hold.
        for (QStringView key : {u"vips", u"allSent", u"allArchive", u"allTrash"})
            QVERIFY2(!findRow(rows, key)->count, qPrintable(key.toString()));
        const Row *inbox = findRow(rows, u"allInboxes");
        // Nesting gives All Inboxes a strong title and an up chevron.
        QCOMPARE(inbox->strongTitle, nested);
        QCOMPARE(inbox->chevron, nested ? Row::Chevron::up : Row::Chevron::none);
    }

    // Snoozed and Scheduled rows are absent until something is waiting. One scheduled message
    // gives a Scheduled row with a count of 1.
    void snoozedAndScheduledOnlyWhenThere()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        QVERIFY(!findRow(SidebarRows::build(store, {}), u"snoozed"));
        QVERIFY(!findRow(SidebarRows::build(store, {}), u"scheduled"));
        OutgoingMessage waiting;
        waiting.accountID = u"acct-1"_qs;
        waiting.isScheduled = true;
        store.outbox().setOutgoing({waiting});
        const QList<Row> rows = SidebarRows::build(store, {});
        const Row *scheduled = findRow(rows, u"scheduled");
        QVERIFY(scheduled);
        QCOMPARE(scheduled->title, store.mailboxTitles().scheduledTitle());
        QCOMPARE(scheduled->count, 1);
    }

    void accountRows()
    {
        // The fixture gets one extra custom folder three levels deep.
        SidebarFixture fixture({u"Work/Projects/Old"_qs});
        MailStore &store = fixture.store();
        fixture.addMessage(u"INBOX"_qs, 1);
        fixture.addMessage(u"Sent"_qs, 2);
        QList<Account> accounts = store.accounts();
        // Colour index 10, which texts() maps to tint 1.
        accounts.first().colorIndex = 10;
        store.setAccounts(accounts);

        QList<Row> rows = SidebarRows::build(store, {});
        const Row *account = findRow(rows, u"account:acct-1");
        QVERIFY(account);
        QCOMPARE(account->subtitle, u"noor@fixture.example"_qs);
        QCOMPARE(account->height, 42.0);
        // The count of 1 comes from the single inbox message; the Sent message adds nothing.
        QCOMPARE(account->count, 1);
        QCOMPARE(account->countColor, Kit::tintInk(1)); // colour index 10 is green
        QCOMPARE(account->avatarSize, 26.0);
        QCOMPARE(account->middleTruncate, false);
        QCOMPARE(account->chevron, Row::Chevron::down);
        QVERIFY(account->quietChevron);
        // The tooltip joins name, account type and address with " · ".
        QCOMPARE(account->tooltip, u"Work · Any IMAP · noor@fixture.example"_qs);
        QCOMPARE(account->selection, MailboxSelection::accountInbox(u"acct-1"_qs));

        // Expanded: its folders follow at one level deeper, custom folders by their depth.
        SidebarModel model(store, false);
        // toggleChevron records the account in the window state's expanded set; build reads that
        // set from the store.
        model.toggleChevron(u"account:acct-1"_qs);
        QVERIFY(store.windowState().expandedAccounts().contains(u"acct-1"_qs));
        rows = SidebarRows::build(store, {});
        const qsizetype at = outline(rows).indexOf(u"Work"_qs);
        // Six rows from the account onward: the account, its role folders, the custom folder shown
        // by its last path part, then the add button.
        QCOMPARE(outline(rows).mid(at, 6),
                 (QStringList{u"Work"_qs, u"Inbox"_qs, u"Sent"_qs, u"Archive"_qs, u"Old"_qs, u"+ Add Account"_qs}));
        const Row *inbox = &rows.at(at + 1);
        QCOMPARE(inbox->selection, MailboxSelection::accountInbox(u"acct-1"_qs));
        QCOMPARE(inbox->indent, 1);
        QCOMPARE(rows.at(at + 2).count, 1);
        // A custom folder's indent follows its depth: Work/Projects/Old sits at 3, where role
        // folders sit at 1.
        QCOMPARE(rows.at(at + 4).indent, 3);
        QCOMPARE(rows.at(at + 4).selection, MailboxSelection::folder(u"acct-1"_qs, u"Work/Projects/Old"_qs));

        // Nested under All Inboxes: no subtitle, a plain number, a smaller disc, the middle cut.
        store.changeSettings([](AppSettings &s) { s.sidebarAccounts = SidebarAccountsStyle::underAllInboxes; });
        rows = SidebarRows::build(store, {});
        account = findRow(rows, u"account:acct-1");
        QCOMPARE(account->subtitle, QString());
        QCOMPARE(account->countColor, std::nullopt);
        QCOMPARE(account->avatarSize, 22.0);
        QVERIFY(account->middleTruncate);
        QCOMPARE(account->indent, 1);
        // Folder keys join the account id and the path with a newline. Nesting moves the account
        // to indent 1 and the deep folder to 4.
        QCOMPARE(findRow(rows, u"folder:acct-1\nWork/Projects/Old")->indent, 4);
    }

    // A blank address gives an empty subtitle, and the tooltip ends on its last separator.
    void blankAddressAndFocusedCard()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        QList<Account> accounts = store.accounts();
        accounts.first().email = u" \t "_qs;
        store.setAccounts(accounts);
        const QList<Row> rows = SidebarRows::build(store, {});
        const Row *account = findRow(rows, u"account:acct-1");
        QCOMPARE(account->subtitle, QString());
        QVERIFY(account->tooltip.endsWith(u" · "_qs));
        store.focusAccount(u"acct-1"_qs);
        // With the rail and a focused account, the first row is the focused card, whose subtitle
        // is the account type.
        const QList<Row> railRows = SidebarRows::build(store, {true, false});
        QCOMPARE(railRows.first().kind, Row::Kind::focusedHeader);
        QCOMPARE(railRows.first().subtitle, u"Any IMAP"_qs);
    }

    // Beside the rail, a Folders section appears only when there is something to list in it.
    void foldersBesideTheRail()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        store.focusAccount(u"acct-1"_qs);
        // Only role folders and no sign-in trouble: no Folders section.
        QVERIFY(!outline(SidebarRows::build(store, {true, false})).contains(u"# Folders"_qs));
        // Sign-in trouble alone brings the section back, with the sign-in row directly under its
        // head.
        store.syncProgress().setAccountsNeedingSignIn({u"acct-1"_qs});
        QStringList lines = outline(SidebarRows::build(store, {true, false}));
        qsizetype at = lines.indexOf(u"# Folders"_qs);
        QVERIFY(at >= 0);
        QCOMPARE(lines.at(at + 1), u"! sign in"_qs);

        SidebarFixture custom({u"Work/Projects/Old"_qs});
        custom.store().focusAccount(u"acct-1"_qs);
        const QList<Row> rows = SidebarRows::build(custom.store(), {true, false});
        const Row *old = findRow(rows, u"folder:acct-1\nWork/Projects/Old");
        QVERIFY(old);
        // Beside the rail the deep custom folder sits at indent 2.
        QCOMPARE(old->indent, 2);
    }

    // The sign-in row's tooltip names the address, until the sync state supplies a message of its
    // own.
    void signInRowTooltip()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        store.syncProgress().setAccountsNeedingSignIn({u"acct-1"_qs});
        SidebarModel model(store, false);
        QTRY_VERIFY(model.rows()->row(u"signIn:acct-1"_qs));
        QCOMPARE(model.rows()->row(u"signIn:acct-1"_qs)->tooltip, u"Sign in to noor@fixture.example again"_qs);
        // The sync state's message takes over as soon as the store announces it.
        store.syncProgress().setSyncState({{u"acct-1"_qs, {Phase::error, u"Password rejected"_qs, false}}});
        QTRY_COMPARE(model.rows()->row(u"signIn:acct-1"_qs)->tooltip, u"Password rejected"_qs);
    }

    // Checks that the lit row follows the selection, the search and the section.
    void selectionFollowsRailAndSearch()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        SidebarModel model(store, false);
        model.open(u"starred"_qs);
        QCOMPARE(store.selection(), MailboxSelection::starred());
        // The store announces its changes once per turn of the event loop.
        QTRY_VERIFY(model.rows()->row(u"starred"_qs)->selected);

        store.setSearchText(u"invoice"_qs);
        QTRY_VERIFY(!model.rows()->row(u"starred"_qs)->selected);
        // Switching the section to notes lights the Notes tool row.
        store.setRail(RailSection::notes);
        QTRY_VERIFY(model.rows()->row(u"tool:notes"_qs)->selected);
        // A mailbox row brings the window back to mail and ends the search.
        model.open(u"allArchive"_qs);
        QCOMPARE(store.rail(), RailSection::mail);
        QCOMPARE(store.searchText(), QString());
        QCOMPARE(store.selection(), MailboxSelection::allArchive());
        QTRY_VERIFY(model.rows()->row(u"allArchive"_qs)->selected);
        QVERIFY(!model.rows()->row(u"tool:notes"_qs)->selected);
        // A tool row changes the section only.
        model.openTool(u"tool:templates"_qs);
        QCOMPARE(store.rail(), RailSection::templates);
    }

    // Spies tell whether collapsing removes rows in place or resets the whole model.
    void collapsingSections()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        SidebarModel model(store, false);
        QSignalSpy reset(model.rows(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(model.rows(), &QAbstractItemModel::rowsRemoved);
        QVERIFY(model.rows()->row(u"tool:notes"_qs));
        model.toggleSection(u"tools"_qs);
        QVERIFY(store.windowState().collapsedSections().contains(u"tools"_qs));
        // Collapsed sections belong to the saved window state, so a save is pending.
        QVERIFY(store.savePending());
        QTRY_VERIFY(!model.rows()->row(u"tool:notes"_qs));
        QVERIFY(model.rows()->row(u"head:tools"_qs)->collapsed);
        // Collapsing removes rows without a reset: no reset signal, at least one removal.
        QCOMPARE(reset.size(), 0);
        QVERIFY(removed.size() >= 1);
        model.toggleSection(u"tools"_qs);
        QVERIFY(!store.windowState().collapsedSections().contains(u"tools"_qs));
        QTRY_VERIFY(model.rows()->row(u"tool:notes"_qs));
    }

    void tools_data()
    {
        QTest::addColumn<bool>("contacts");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<bool>("templates");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("all") << true << true << true
                             << QStringList{u"# Tools"_qs, u"Contacts"_qs, u"Notes"_qs, u"Templates"_qs};
        QTest::newRow("notes only") << false << true << false << QStringList{u"# Tools"_qs, u"Notes"_qs};
        // With every tool off the Tools section is gone, and the list ends with the Smart Folders
        // section.
        QTest::newRow("none") << false << false << false << QStringList{u"# Smart Folders"_qs, u"+ New Smart Folder"_qs};
    }
    void tools()
    {
        QFETCH(bool, contacts);
        QFETCH(bool, notes);
        QFETCH(bool, templates);
        QFETCH(QStringList, rows);
        SidebarFixture fixture;
        fixture.store().changeSettings([&](AppSettings &s) {
            s.railShowsContacts = contacts;
            s.railShowsNotes = notes;
            s.railShowsTemplates = templates;
        });
        const QStringList lines = outline(SidebarRows::build(fixture.store(), {}));
        // Compares only the tail of the outline, as long as the expected list.
        QCOMPARE(lines.mid(lines.size() - rows.size()), rows);
    }

    // Smart box rows appear only when the store has visible boxes: none in the fixture, several in
    // the sample mailbox.
    void smartBoxes()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        QVERIFY(store.mailLists().visibleSmartBoxes().isEmpty());
        QVERIFY(!outline(SidebarRows::build(store, {})).contains(u"# Smart"_qs));

        // The sample mailbox fills several boxes.
        QTemporaryDir root;
        // A store opened on an empty folder fills it with the sample mailbox.
        MailStore sample(root.path() + u"/root"_qs);
        const QList<SmartBox> visible = sample.mailLists().visibleSmartBoxes();
        QVERIFY(visible.size() >= 2);
        SidebarModel model(sample, false);
        // Smart box row keys are "box:" plus the box's raw value.
        const QString first = u"box:"_qs + rawValue(visible.at(0));
        const QString second = u"box:"_qs + rawValue(visible.at(1));
        const Row *row = model.rows()->row(first);
        QVERIFY(row);
        // The row's count is the store's count for that box.
        QCOMPARE(row->count, sample.mailLists().smartBoxCounts().value(visible.at(0)));
        QCOMPARE(row->tooltip, visible.at(0) == SmartBox::waiting ? u"Mail you sent in the last two weeks that nobody has answered yet"_qs
                               : visible.at(0) == SmartBox::codes ? u"Sign-in codes and magic links from the last three days"_qs
                                                                  : u"Sorted from what each message is about"_qs);
        // Hiding another box leaves the selection; hiding the shown one goes back to All Inboxes.
        model.open(first);
        model.hideBox(second);
        QCOMPARE(sample.selection(), MailboxSelection::box(visible.at(0)));
        QVERIFY(sample.settings().hiddenSmartBoxes.contains(visible.at(1)));
        QTRY_VERIFY(!model.rows()->row(second));
        model.hideBox(first);
        QCOMPARE(sample.selection(), MailboxSelection::allInboxes());
    }

    // Covers the new-label row and field, trimming, duplicate names, recolouring and the order in
    // which colours are assigned.
    void labels()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        SidebarModel model(store, false);
        QVERIFY(model.rows()->row(u"newLabel"_qs));
        // The head's add button opens a collapsed section and shows the field.
        model.toggleSection(u"labels"_qs);
        model.command(u"newLabel"_qs);
        QVERIFY(!store.windowState().collapsedSections().contains(u"labels"_qs));
        QVERIFY(model.newLabel());
        QVERIFY(model.rows()->row(u"newLabelField"_qs));
        // No-break spaces and tabs are trimmed from the name before it is stored.
        model.commitNewLabel(u"\u00A0 Receipts\t"_qs);
        QVERIFY(!model.newLabel());
        QCOMPARE(store.labels().size(), 1);
        QCOMPARE(store.labels().at(0).name, u"Receipts"_qs);
        // The first label gets 0x0A84FF, and the field closes after a commit.
        QCOMPARE(store.labels().at(0).colorHex, 0x0A84FFu);
        // The new-label placeholder row goes away once any label exists.
        QVERIFY(!model.rows()->row(u"newLabel"_qs));

        // The same name in other letters creates nothing and keeps the colour; blanks create nothing.
        model.recolor(u"label:"_qs + store.labels().at(0).id, 6);
        // Names compare without case, so "RECEIPTS" matches the existing label and adds nothing.
        model.commitNewLabel(u"RECEIPTS"_qs);
        model.commitNewLabel(u" \t"_qs);
        QCOMPARE(store.labels().size(), 1);
        QCOMPARE(store.labels().at(0).colorHex, 0x14B8A6u);
        QTRY_COMPARE(model.rows()->row(u"label:"_qs + store.labels().at(0).id)->iconColor, QColor(20, 184, 166));
        model.commitNewLabel(u"Travel"_qs);
        // The second label takes 0x30A46C.
        QCOMPARE(store.labels().at(1).colorHex, 0x30A46Cu);

        // Nine labels present: the tenth starts again at blue.
        QList<MailLabel> nine;
        for (int i = 0; i < 9; ++i) {
            MailLabel label;
            label.name = u"L"_qs + QString::number(i);
            nine.append(label);
        }
        // Nine labels replace the list, and the next colour wraps to the first in
        // LabelColors::all.
        store.setLabels(nine);
        model.commitNewLabel(u"Tenth"_qs);
        QCOMPARE(store.labels().last().colorHex, LabelColors::all[0]);
    }

    // Deleting a label strips its id from messages and from local entries. Deleting the selected
    // smart folder moves the selection.
    void deletingLabelsAndSmartFolders()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        MailLabel kept;
        kept.name = u"Kept"_qs;
        MailLabel gone;
        gone.name = u"Gone"_qs;
        store.setLabels({kept, gone});
        const QString id = fixture.addMessage(u"INBOX"_qs, 7);
        MessageSummary message = store.messages().value(id);
        // The deleted label's id appears twice; every copy must go, leaving only the kept one.
        message.labelIDs = {gone.id, kept.id, gone.id};
        store.setMessage(message);
        LocalMeta meta;
        meta.labels = {gone.id};
        store.localState().setEntries({{LocalState::key(message), meta}});
        SmartFolder smart;
        smart.name = u"Invoices"_qs;
        store.userCollections().setSmartFolders({smart});

        SidebarModel model(store, false);
        model.open(u"label:"_qs + kept.id);
        model.deleteItem(u"label:"_qs + gone.id);
        // The kept label was selected, so deleting another label leaves the selection.
        QCOMPARE(store.selection(), MailboxSelection::label(kept.id));
        QCOMPARE(store.labels(), QList<MailLabel>{kept});
        QCOMPARE(store.messages().value(id).labelIDs, QList<QString>{kept.id});
        QVERIFY(!store.localState().entries().value(LocalState::key(message)).labels.contains(gone.id));
        // The deletion is written to the store, so a save is pending.
        QVERIFY(store.savePending());

        model.open(u"smart:"_qs + smart.id);
        // Deleting the selected smart folder falls back to All Inboxes, and the placeholder row
        // for a new smart folder returns.
        model.deleteItem(u"smart:"_qs + smart.id);
        QVERIFY(store.smartFolders().isEmpty());
        QCOMPARE(store.selection(), MailboxSelection::allInboxes());
        QTRY_VERIFY(model.rows()->row(u"newSmartFolder"_qs));
    }

    // Drives SmartFolderEditorModel from creation through rule edits to save, then edits an
    // existing folder.
    void smartFolderEditor()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        SmartFolder existing;
        existing.name = u"Invoices"_qs;
        existing.rules = {SmartRule{}};
        SmartFolder other;
        other.name = u"Other"_qs;
        store.userCollections().setSmartFolders({existing, other});
        SidebarModel model(store, false);

        // The head's add button opens a collapsed section and the sheet on a fresh folder.
        model.toggleSection(u"smart"_qs);
        model.command(u"newSmartFolder"_qs);
        QVERIFY(!store.windowState().collapsedSections().contains(u"smart"_qs));
        SmartFolderEditorModel *editor = model.editor();
        QVERIFY(editor);
        QCOMPARE(editor->title(), u"New Smart Folder"_qs);
        // A fresh folder starts with one From-contains rule and an empty value. A single rule
        // cannot be removed.
        QCOMPARE(editor->rules().size(), 1);
        const QVariantMap first = editor->rules().first().toMap();
        QCOMPARE(SmartFolderEditorModel::fieldTitle(first.value(u"field"_qs).toString()), u"From"_qs);
        QCOMPARE(SmartFolderEditorModel::opTitle(first.value(u"op"_qs).toString()), u"contains"_qs);
        QCOMPARE(first.value(u"value"_qs).toString(), QString());
        QVERIFY(!editor->canRemoveRule());

        // A blank name blocks saving, and save() returns false.
        editor->setName(u"   "_qs);
        QVERIFY(!editor->canSave());
        QVERIFY(!editor->save());
        editor->addRule();
        QVERIFY(editor->canRemoveRule());
        const QString added = editor->rules().at(1).toMap().value(u"id"_qs).toString();
        // An added rule starts on the subject field, and its id is used for the edits that follow.
        QCOMPARE(editor->rules().at(1).toMap().value(u"field"_qs), u"subject"_qs);
        editor->setRuleOp(added, u"equals"_qs);
        editor->setRuleValue(added, u"Receipt"_qs);
        // A field without a value hides the operator and value but keeps them.
        editor->setRuleField(added, u"unread"_qs);
        QCOMPARE(editor->rules().at(1).toMap().value(u"takesValue"_qs), false);
        editor->setRuleField(added, u"category"_qs);
        QCOMPARE(editor->rules().at(1).toMap().value(u"op"_qs), u"equals"_qs);
        QCOMPARE(editor->rules().at(1).toMap().value(u"value"_qs), u"Receipt"_qs);
        // A category rule suggests its known values as the placeholder.
        QCOMPARE(editor->rules().at(1).toMap().value(u"placeholder"_qs), u"primary, updates, promotions, social"_qs);
        editor->removeRule(added);
        QVERIFY(!editor->canRemoveRule());

        // The name is stored as typed; the new folder comes last and is shown.
        editor->setName(u" Travel "_qs);
        QCOMPARE(store.smartFolders().size(), 2); // nothing written before Save
        QVERIFY(editor->save());
        QCOMPARE(store.smartFolders().size(), 3);
        QCOMPARE(store.smartFolders().last().name, u" Travel "_qs);
        // The saved folder is appended at the end and selected.
        QCOMPARE(store.selection(), MailboxSelection::smart(store.smartFolders().last().id));
        model.closeEditor();
        QVERIFY(!model.editor());

        // Editing keeps the folder's place.
        model.editSmartFolder(u"smart:"_qs + existing.id);
        QCOMPARE(model.editor()->title(), u"Edit Smart Folder"_qs);
        model.editor()->setName(u"Bills"_qs);
        QVERIFY(model.editor()->save());
        QCOMPARE(store.smartFolders().first().name, u"Bills"_qs);
        QCOMPARE(store.smartFolders().size(), 3);
    }

    // Each row gives the stored mode, the custom-colours flag, the system's darkness and the
    // choice that should be marked. Custom colours win over any mode.
    void appearanceSwitch_data()
    {
        QTest::addColumn<AppearanceMode>("appearance");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<QString>("marked");
        QTest::newRow("light") << AppearanceMode::light << false << true << u"light"_qs;
        QTest::newRow("dark") << AppearanceMode::dark << false << false << u"dark"_qs;
        QTest::newRow("system in dark") << AppearanceMode::system << false << true << u"dark"_qs;
        QTest::newRow("system in light") << AppearanceMode::system << false << false << u"light"_qs;
        QTest::newRow("custom colours win") << AppearanceMode::dark << true << true << u"custom"_qs;
    }
    void appearanceSwitch()
    {
        QFETCH(AppearanceMode, appearance);
        QFETCH(bool, custom);
        QFETCH(bool, systemDark);
        QFETCH(QString, marked);
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        store.changeSettings([&](AppSettings &s) {
            s.appearance = appearance;
            s.customColours = custom;
        });
        SidebarModel model(store, false);
        QCOMPARE(model.appearanceChoice(systemDark), marked);
        // Dark turns custom colours off; custom toggles them.
        model.chooseAppearance(u"dark"_qs);
        QCOMPARE(store.settings().appearance, AppearanceMode::dark);
        QVERIFY(!store.settings().customColours);
        model.chooseAppearance(u"custom"_qs);
        QVERIFY(store.settings().customColours);
        QCOMPARE(model.appearanceChoice(systemDark), u"custom"_qs);
        // A second custom choice toggles custom colours off again.
        model.chooseAppearance(u"custom"_qs);
        QVERIFY(!store.settings().customColours);
    }

    // The stored accent counts only with custom colours on; otherwise the accent stays at (0, 122,
    // 255).
    void accent()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        SidebarModel model(store, false);
        store.changeSettings([](AppSettings &s) { s.accentHex = 0xFF8000; });
        QCOMPARE(model.accent(), QColor(0, 122, 255));
        store.changeSettings([](AppSettings &s) { s.customColours = true; });
        QCOMPARE(model.accent(), QColor(255, 128, 0));
    }

    // Splits each string on newlines, drops empty lines and joins the results in order.
    void dropDecoding()
    {
        QCOMPARE(SidebarDrop::decode({u"a\nb"_qs, u"c"_qs}), (QList<QString>{u"a"_qs, u"b"_qs, u"c"_qs}));
        QCOMPARE(SidebarDrop::decode({u"a\n\nb\n"_qs}), (QList<QString>{u"a"_qs, u"b"_qs}));
        QCOMPARE(SidebarDrop::decode({}), QList<QString>{});
    }

    // Each row gives a drop target and the folder both messages end in. Rows that take nothing
    // leave them in Archive.
    void drops_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("landsIn");
        QTest::newRow("archive") << u"allArchive"_qs << u"Archive"_qs;
        QTest::newRow("custom folder") << u"folder:acct-1\nProjects"_qs << u"Projects"_qs;
        QTest::newRow("account inbox") << u"account:acct-1"_qs << u"INBOX"_qs;
        QTest::newRow("sent takes nothing") << u"allSent"_qs << u"Archive"_qs;
        QTest::newRow("VIPs take nothing") << u"vips"_qs << u"Archive"_qs;
        QTest::newRow("drafts take nothing") << u"allDrafts"_qs << u"Archive"_qs;
    }
    void drops()
    {
        QFETCH(QString, row);
        QFETCH(QString, landsIn);
        SidebarFixture fixture({u"Projects"_qs});
        MailStore &store = fixture.store();
        store.changeSettings([](AppSettings &s) { s.groupConversations = false; });
        const QString first = fixture.addMessage(u"Archive"_qs, 1, true);
        const QString second = fixture.addMessage(u"Archive"_qs, 2, true);
        SidebarModel model(store, false);
        // The account is expanded so its folder rows exist as drop targets.
        model.toggleChevron(u"account:acct-1"_qs);
        QTRY_VERIFY(model.rows()->row(row));
        // Unknown ids and blank lines are skipped; the known ones all count.
        QCOMPARE(model.drop(row, {first + u"\n\nnot-a-message"_qs, second}), 2);
        QStringList folders;
        for (const MessageSummary &message : store.messages())
            folders.append(message.folderRawPath);
        QCOMPARE(folders, (QStringList{landsIn, landsIn}));
        // A URL matches no message id, so nothing counts.
        QCOMPARE(model.drop(row, {u"https://example.org/x"_qs}), 0);
    }

    // A label row labels what was dropped and counts it in its toast; the Starred row stars it.
    void labelAndStarDrops()
    {
        // An empty folder list gives a fixture without extra custom folders.
        SidebarFixture fixture(QStringList{});
        MailStore &store = fixture.store();
        store.changeSettings([](AppSettings &s) { s.groupConversations = false; });
        const QString first = fixture.addMessage(u"INBOX"_qs, 1);
        const QString second = fixture.addMessage(u"INBOX"_qs, 2);
        // The label is created through the organiser, so its row appears once the model rebuilds.
        const MailLabel label = store.organiser().createLabel(u"Taxes"_qs);
        SidebarModel model(store, false);
        const QString labelRow = u"label:"_qs + label.id;
        QTRY_VERIFY(model.rows()->row(labelRow));

        // Both ids come in one newline-joined string.
        QCOMPARE(model.drop(labelRow, {first + u"\n"_qs + second}), 2);
        for (const QString &id : {first, second})
            QVERIFY(store.messages().value(id).labelIDs.contains(label.id));
        QVERIFY(store.toast());
        QCOMPARE(store.toast()->message, u"Labelled 2"_qs);
        QCOMPARE(store.toast()->icon, std::optional<QString>(u"tag-01"_qs));
        // The toast carries the tag icon and lasts 2 seconds.
        QCOMPARE(store.toast()->seconds, 2.0);

        QVERIFY(!store.messages().value(first).flagged);
        // The Starred drop flags only the listed message.
        QCOMPARE(model.drop(u"starred"_qs, {first}), 1);
        QVERIFY(store.messages().value(first).flagged);
        QVERIFY(!store.messages().value(second).flagged);
    }

    // The picture menu's items follow the account's picture; a file that is no picture and an
    // account that is gone change nothing.
    void accountPhotoMenu()
    {
        QTemporaryDir folder;
        // A real picture file in the temporary folder; QVERIFY stops the test when no path came
        // back.
        const QString picture = pictureFile(folder);
        QVERIFY(!picture.isEmpty());
        const QString notPicture = folder.filePath(u"notes.txt"_qs);
        QFile text(notPicture);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        // Writes each menu item as its title, command and account id on one line.
        const auto items = [](const QVariantList &list) {
            QStringList lines;
            for (const QVariant &item : list) {
                const QVariantMap map = item.toMap();
                lines.append(map.value(u"title"_qs).toString() + u" → "_qs + map.value(u"command"_qs).toString()
                             + u" "_qs + map.value(u"accountID"_qs).toString());
            }
            return lines;
        };

        SidebarFixture fixture;
        MailStore &store = fixture.store();
        AccountPhotoMenuModel menu(store);
        // Without a photo the menu offers only the choose item.
        QCOMPARE(items(menu.items(u"acct-1"_qs)), QStringList{u"Choose Profile Picture… → choose acct-1"_qs});
        // A text file and a remote URL both leave the account without a photo.
        menu.choose(u"acct-1"_qs, QUrl::fromLocalFile(notPicture));
        QVERIFY(!store.account(u"acct-1")->profilePhoto);
        menu.choose(u"acct-1"_qs, QUrl(u"https://example.org/face.png"_qs));
        QVERIFY(!store.account(u"acct-1")->profilePhoto);
        menu.choose(u"acct-1"_qs, QUrl::fromLocalFile(picture));
        QVERIFY(store.account(u"acct-1")->profilePhoto);
        // With a photo the menu offers change and remove, both for the same account.
        QCOMPARE(items(menu.items(u"acct-1"_qs)),
                 (QStringList{u"Change Profile Picture… → choose acct-1"_qs, u"Remove Profile Picture → remove acct-1"_qs}));

        const QList<Account> before = store.accounts();
        // An unknown account id leaves every account as it was.
        menu.remove(u"gone"_qs);
        QCOMPARE(store.accounts(), before);
        menu.remove(u"acct-1"_qs);
        QVERIFY(!store.account(u"acct-1")->profilePhoto);
        QVERIFY(store.savePending());
        // An unknown account gets an empty menu.
        QCOMPARE(menu.items(u"gone"_qs), QVariantList());
    }
};

// QTEST_MAIN runs each private slot in turn; the moc include completes the Q_OBJECT class defined
// in this file.
QTEST_MAIN(tst_SidebarLogic)
#include "tst_SidebarLogic.moc"
