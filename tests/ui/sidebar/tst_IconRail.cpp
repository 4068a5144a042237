/*
 * Checks the collapsed sidebar's tiles as plain data. RailTiles::build turns a SidebarFixture's
 * MailStore into rows, and outline flattens them to titles, dividers and the add button so order
 * tests compare plain string lists. SidebarModel wraps the same store and exposes the tiles
 * through railTiles(), whose rows and roles the value and highlight tests read. The model's
 * highlight follows store changes only after the event loop turns, so those checks wait with
 * QTRY_VERIFY. Clicks through open, openTool and command change the store at once and are checked
 * right away.
 */
#include "MailStore.h"
#include "RailTiles.h"
#include "SidebarFixture.h"
#include "SidebarModel.h"
#include "SidebarRowModel.h"
#include "StoreFixtures.h"

#include <QtTest>

using Row = SidebarRowData;

namespace {

// Tiles by their title, dividers as "|", the add-account button as "+".
QStringList outline(const QList<Row> &rows)
{
    // One entry per row, so the outline's length and order match the rows exactly.
    QStringList lines;
    for (const Row &row : rows)
        lines.append(row.kind == Row::Kind::divider ? u"|"_qs : row.kind == Row::Kind::action ? u"+"_qs : row.title);
    return lines;
}

} // namespace

// The collapsed sidebar's tiles without a window: which tiles stand in which order, their badges
// and tooltips, which one is highlighted and what a click changes in the store.
class tst_IconRail : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a setUp string with the outline expected after it. order() tests setUp with
    // contains, so one string can name several steps.
    void order_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QStringList>("tiles");
        // top ends with the divider after the smart mailboxes, while folders and tools each begin
        // with their own divider. A section that is left out therefore takes its divider with it.
        const QStringList top{u"All Inboxes"_qs, u"Needs Reply"_qs, u"Starred"_qs, u"VIPs"_qs, u"|"_qs};
        const QStringList folders{u"|"_qs, u"Sent"_qs, u"Drafts"_qs, u"Archive"_qs, u"Spam"_qs, u"Trash"_qs};
        const QStringList tools{u"|"_qs, u"Contacts"_qs, u"Notes"_qs, u"Templates"_qs};
        // The fixture's one account tile, titled by name and address joined with a middle dot.
        const QString work = u"Work · noor@fixture.example"_qs;
        // An empty setUp matches none of the words, so the fixture stays as built.
        QTest::newRow("one account") << u""_qs << (top + QStringList{work, u"+"_qs} + folders + tools);
        // With no accounts the add button sits directly after top's divider.
        QTest::newRow("no accounts: the button follows the divider")
            << u"no accounts"_qs << (top + QStringList{u"+"_qs} + folders + tools);
        // "label, smart folder" runs both the label and the smart folder steps; their tiles share
        // a single divider after the folders.
        QTest::newRow("labels and smart folders share one divider")
            << u"label, smart folder"_qs
            << (top + QStringList{work, u"+"_qs} + folders + QStringList{u"|"_qs, u"Red"_qs, u"Big"_qs} + tools);
        QTest::newRow("a smart folder alone keeps the divider")
            << u"smart folder"_qs << (top + QStringList{work, u"+"_qs} + folders + QStringList{u"|"_qs, u"Big"_qs} + tools);
        QTest::newRow("tools off: no tool tiles, no divider")
            << u"tools off"_qs << (top + QStringList{work, u"+"_qs} + folders);
        QTest::newRow("one tool") << u"notes only"_qs
                                  << (top + QStringList{work, u"+"_qs} + folders + QStringList{u"|"_qs, u"Notes"_qs});
        // Scheduled joins the top group before its divider only when a scheduled outgoing message
        // exists.
        QTest::newRow("scheduled mail after VIPs")
            << u"scheduled"_qs
            << (QStringList{u"All Inboxes"_qs, u"Needs Reply"_qs, u"Starred"_qs, u"VIPs"_qs, u"Scheduled"_qs, u"|"_qs, work,
                            u"+"_qs}
                + folders + tools);
    }
    // Applies each setUp word to a fresh fixture, then compares the built tiles' outline with the
    // expected list.
    void order()
    {
        QFETCH(QString, setUp);
        QFETCH(QStringList, tiles);
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        // setAccounts with an empty list removes the fixture's account, leaving only the add
        // button in its place.
        if (setUp.contains(u"no accounts"))
            store.setAccounts({});
        if (setUp.contains(u"label")) {
            MailLabel label;
            label.name = u"Red"_qs;
            label.colorHex = 0xEF4444;
            store.setLabels({label});
        }
        if (setUp.contains(u"smart folder")) {
            SmartFolder folder;
            folder.name = u"Big"_qs;
            store.userCollections().setSmartFolders({folder});
        }
        // Both words share one settings change: contacts and templates go off, and notes stays on
        // only for "notes only", because railShowsNotes takes the contains result.
        if (setUp.contains(u"tools off") || setUp.contains(u"notes only"))
            store.changeSettings([&](AppSettings &s) {
                s.railShowsContacts = false;
                s.railShowsTemplates = false;
                s.railShowsNotes = setUp.contains(u"notes only");
            });
        // One scheduled message for acct-1 is enough to bring up the Scheduled tile.
        if (setUp.contains(u"scheduled")) {
            OutgoingMessage waiting;
            waiting.accountID = u"acct-1"_qs;
            waiting.isScheduled = true;
            store.outbox().setOutgoing({waiting});
        }
        // The expected lists hold no smart box tiles, so the fixture must show none for the
        // comparison to mean anything.
        QVERIFY(store.mailLists().visibleSmartBoxes().isEmpty());
        QCOMPARE(outline(RailTiles::build(store)), tiles);
    }

    // Reads one tile's values at a time: badge text, tooltip, colours, sizes and the selection it
    // makes.
    void tileValues()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        QList<Account> accounts = store.accounts();
        // The address is padded with spaces and a line break; the title checked below shows it
        // without them.
        accounts.first().email = u"  noor@fixture.example\n"_qs;
        // A negative colour index; the tint check below expects 0 for it.
        accounts.first().colorIndex = -1;
        store.setAccounts(accounts);
        MailLabel label;
        label.name = u"Teal"_qs;
        label.colorHex = 0x14B8A6;
        store.setLabels({label});
        // 100 inbox messages push the count past the small badge's cap. The badge text reads "99+"
        // while the tooltip keeps the full 100.
        for (std::uint32_t uid = 1; uid <= 100; ++uid)
            fixture.addMessage(u"INBOX"_qs, uid);
        // A single Sent message, whose tile is then expected to show no count text.
        fixture.addMessage(u"Sent"_qs, 101);

        SidebarModel model(store, false);
        SidebarRowModel &tiles = *model.railTiles();
        // Finds a tile by KeyRole and returns its CountTextRole text. It returns "missing" when no
        // tile has the key, so a failing QCOMPARE shows a readable value.
        const auto text = [&](QStringView key) {
            for (int i = 0; i < tiles.rowCount(); ++i) {
                const QModelIndex at = tiles.index(i);
                if (at.data(SidebarRowModel::KeyRole).toString() == key)
                    return at.data(SidebarRowModel::CountTextRole).toString();
            }
            return u"missing"_qs;
        };
        const QList<Row> &rows = tiles.rows();

        const Row *inboxes = findRow(rows, u"rail:allInboxes");
        // The same count appears twice: capped in the badge, exact in the tooltip after a dash.
        QCOMPARE(text(u"rail:allInboxes"), u"99+"_qs);
        QCOMPARE(inboxes->tooltip, u"All Inboxes — 100"_qs);
        QCOMPARE(inboxes->countColor, QColor(0, 122, 255));
        QCOMPARE(inboxes->height, 36.0);

        const Row *account = findRow(rows, u"rail:account:acct-1");
        QCOMPARE(account->title, u"Work · noor@fixture.example"_qs);
        QCOMPARE(account->tooltip, u"Work · noor@fixture.example — 100"_qs);
        QCOMPARE(text(u"rail:account:acct-1"), u"99+"_qs);
        QCOMPARE(account->tint, 0); // a negative colour index is blue
        QCOMPARE(account->avatarSize, 26.0);
        QCOMPARE(account->selection, MailboxSelection::accountInbox(u"acct-1"_qs));

        // Starred has no count in the rail, whatever it holds; Drafts has the plain badge.
        QVERIFY(!findRow(rows, u"rail:starred")->count);
        QCOMPARE(findRow(rows, u"rail:starred")->tooltip, u"Starred"_qs);
        QCOMPARE(findRow(rows, u"rail:allDrafts")->countColor, std::nullopt);
        // Sent holds one message, yet its tile's count text is empty.
        QCOMPARE(text(u"rail:allSent"), QString());

        // The key uses the id read back from the store after setLabels, not one taken from the
        // local label.
        const Row *tag = findRow(rows, u"rail:label:"_qs + store.labels().first().id);
        // The icon colour is the label's colorHex split into channels: 0x14B8A6 gives (0x14, 0xB8,
        // 0xA6).
        QCOMPARE(tag->iconColor, QColor(0x14, 0xB8, 0xA6));
        QCOMPARE(tag->icon, u"tag-01"_qs);
    }

    // Small badges show the exact number up to 99. At zero the badge is empty and the tooltip has
    // no number.
    void badgeText_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("none") << 0 << QString() << u"Needs Reply"_qs;
        QTest::newRow("one") << 1 << u"1"_qs << u"Needs Reply — 1"_qs;
        QTest::newRow("99") << 99 << u"99"_qs << u"Needs Reply — 99"_qs;
    }
    // Checks the same number twice: as the count text of a hand-made row, and as the tooltip of
    // the Needs Reply tile built from that many messages marked needsReply.
    void badgeText()
    {
        QFETCH(int, unread);
        QFETCH(QString, badge);
        QFETCH(QString, tooltip);
        Row row;
        row.title = u"Needs Reply"_qs;
        row.smallBadge = true;
        // count stays unset for zero, so the "none" case covers a row with no count at all rather
        // than a count of 0.
        if (unread > 0)
            row.count = unread;
        SidebarRowModel model;
        model.setRows({row});
        QCOMPARE(model.index(0).data(SidebarRowModel::CountTextRole).toString(), badge);
        SidebarFixture fixture;
        // Runs from 1 to unread, so nothing is added in the "none" case.
        for (int uid = 1; uid <= unread; ++uid) {
            MessageSummary message = StoreFixtures::message(u"acct-1"_qs, u"INBOX"_qs, std::uint32_t(uid), 1'700'000'000);
            message.needsReply = true;
            fixture.store().setMessage(message);
        }
        // The tooltip gains " — n" only when at least one message needs a reply.
        QCOMPARE(findRow(RailTiles::build(fixture.store()), u"rail:needsReply")->tooltip, tooltip);
    }

    // Checks which tile is lit and what clicks on tiles and the add button change in the store.
    void highlightAndClicks()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        SidebarModel model(store, false);
        const auto selected = [&](QStringView key) { return findRow(model.railTiles()->rows(), key)->selected; };

        // The highlight is read from rebuilt rows, which arrive after the store announces its
        // change, so each check waits.
        QTRY_VERIFY(selected(u"rail:allInboxes"));
        // A search in progress unlights the All Inboxes tile.
        store.setSearchText(u"invoice"_qs);
        QTRY_VERIFY(!selected(u"rail:allInboxes"));

        // A click ends the search and keeps or changes the selection.
        model.open(u"rail:allInboxes"_qs);
        QCOMPARE(store.searchText(), QString());
        QCOMPARE(store.selection(), MailboxSelection::allInboxes());
        QTRY_VERIFY(selected(u"rail:allInboxes"));

        // A tool tile follows the section alone, search or not; no mailbox tile is lit meanwhile.
        model.openTool(u"rail:tool:notes"_qs);
        // openTool changes the section at once; only the highlight needs to wait.
        QCOMPARE(store.rail(), RailSection::notes);
        store.setSearchText(u"x"_qs);
        QTRY_VERIFY(selected(u"rail:tool:notes"));
        QTRY_VERIFY(!selected(u"rail:allInboxes"));

        // A mailbox tile clicked in another section returns to mail and selects in the same click.
        model.open(u"rail:account:acct-1"_qs);
        QCOMPARE(store.rail(), RailSection::mail);
        QCOMPARE(store.selection(), MailboxSelection::accountInbox(u"acct-1"_qs));
        QTRY_VERIFY(selected(u"rail:account:acct-1"));
        QTRY_VERIFY(!selected(u"rail:tool:notes"));

        // The add-account command sets the window state's flag directly, so the check does not
        // wait.
        model.command(u"addAccount"_qs);
        QVERIFY(store.windowState().showAddAccount());
    }
};

// QTEST_MAIN supplies main() and runs every private slot in order. The moc include provides the
// Q_OBJECT code for a class declared in this .cpp.
QTEST_MAIN(tst_IconRail)
#include "tst_IconRail.moc"
