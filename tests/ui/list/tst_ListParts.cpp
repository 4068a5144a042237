/*
 * Tests the models and static helpers around the mail list without opening a window. Each
 * data-driven test pairs a _data slot, which builds a table of inputs and expected strings, with a
 * slot that fetches one row and compares what a static helper returns: EmptyListState::of,
 * SmartTabs::badge, accessibleName and droppedIDs, or ScheduledList::row. The other tests build
 * their own ListFixture, so no store state carries from one slot to the next. They put a model
 * over its MailStore, drive it with clicks, drops or choices, and then read the store back.
 * QTEST_GUILESS_MAIN runs them all with a core application only.
 */
#include "EmptyListState.h"
#include "LayoutPicker.h"
#include "ListFixture.h"
#include "ScheduledList.h"
#include "SmartTabs.h"
#include "StoreFixtures.h"
#include "VIPStrip.h"

#include <QtTest>

// The pieces around the rows: empty states, smart tabs, the VIP strip, the scheduled list and the
// layout picker.
class tst_ListParts : public QObject {
    Q_OBJECT

private slots:
    // The first five columns are inputs to EmptyListState::of. The rest are what it must return:
    // the title, the icon name, the hint, and whether the VIP hint is shown.
    void emptyStates_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("allTabs");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("vipHint");
        // Why the folder could not be loaded; empty when it was, or when nothing failed.
        QTest::addColumn<QString>("loadFailure");
        const QString searchHint = u"Try fewer words, or from:, subject:, has:attachment."_qs;
        const QString inboxHint = u"Mail sorts itself into Primary, Updates, Promotions and Social as it arrives."_qs;
        const QString moveHint = u"Mail you move here shows up at once."_qs;
        // Filter and category travel as plain ints and are cast back to their enums in
        // emptyStates, so each row can hold them in an int column.
        const int none = int(ListFilter::none), primary = int(InboxCategory::primary);
        QTest::newRow("search in a folder") << "t" << none << "folder" << false << primary << "Nothing matches “t”" << "search-01" << searchHint << false << "";
        QTest::newRow("search in VIPs") << "t" << int(ListFilter::starred) << "vips" << false << primary << "Nothing matches “t”" << "search-01" << searchHint << true << "";
        // The search text goes into the title untrimmed, so spaces the user typed stay inside the
        // quotes.
        QTest::newRow("spaces kept inside the quotes") << " t " << none << "all" << true << primary << "Nothing matches “ t ”" << "search-01" << searchHint << false << "";
        QTest::newRow("unread in all inboxes") << "" << int(ListFilter::unread) << "all" << true << primary << "No unread mail here" << "inbox" << inboxHint << false << "";
        QTest::newRow("attachments") << "" << int(ListFilter::attachments) << "label" << false << primary << "No only with attachments mail here" << "inbox" << moveHint << false << "";
        QTest::newRow("needs reply") << "" << int(ListFilter::needsReply) << "label" << false << primary << "No needs reply mail here" << "inbox" << moveHint << false << "";
        QTest::newRow("starred in a label") << "" << int(ListFilter::starred) << "label" << false << primary << "No starred mail here" << "inbox" << moveHint << false << "";
        QTest::newRow("waiting in VIPs") << "" << int(ListFilter::waiting) << "vips" << false << primary << "No waiting mail here" << "crown" << moveHint << true << "";
        QTest::newRow("VIPs") << "" << none << "vips" << false << primary << "No mail here" << "crown" << moveHint << true << "";
        QTest::newRow("account folder") << "" << none << "folder" << true << primary << "No mail here" << "inbox" << moveHint << false << "";
        QTest::newRow("snoozed") << "" << none << "snoozed" << false << primary << "No mail here" << "inbox" << moveHint << false << "";
        QTest::newRow("all trash") << "" << none << "trash" << false << primary << "No mail here" << "inbox" << moveHint << false << "";
        // With all tabs shown, an empty inbox reads "Inbox zero" whatever the category. With one
        // tab chosen, the same empty inbox names that tab, as in the next row.
        QTest::newRow("inbox zero") << "" << none << "inbox" << true << int(InboxCategory::social) << "Inbox zero" << "inbox" << inboxHint << false << "";
        QTest::newRow("one tab empty") << "" << none << "all" << false << int(InboxCategory::social) << "Nothing in Social" << "inbox" << inboxHint << false << "";
        // A load failure with no search swaps in the alert icon, and the failure's text becomes
        // the hint.
        QTest::newRow("folder never loaded, server down") << "" << none << "folder" << false << primary << "Couldn't load this folder" << "alert-circle" << "Couldn't reach the server: Connection refused" << false << "Couldn't reach the server: Connection refused";
        // A search takes precedence over a load failure: the row expects the search title, icon
        // and hint even though the failure text is set.
        QTest::newRow("a search there still says what it found") << "t" << none << "folder" << false << primary << "Nothing matches “t”" << "search-01" << searchHint << false << "Couldn't reach the server: Connection refused";
        QTest::newRow("promotions empty") << "" << none << "inbox" << false << int(InboxCategory::promotions) << "Nothing in Promotions" << "inbox" << inboxHint << false << "";
    }

    void emptyStates()
    {
        QFETCH(QString, search);
        QFETCH(int, filter);
        QFETCH(QString, selection);
        QFETCH(bool, allTabs);
        QFETCH(int, category);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        QFETCH(QString, hint);
        QFETCH(bool, vipHint);
        QFETCH(QString, loadFailure);
        // Maps the selection column's keys to real selections. Every row uses one of these keys.
        const QHash<QString, MailboxSelection> selections{
            {u"folder"_qs, MailboxSelection::folder(u"a"_qs, u"Work"_qs)},
            {u"vips"_qs, MailboxSelection::vips()},
            {u"all"_qs, MailboxSelection::allInboxes()},
            {u"inbox"_qs, MailboxSelection::accountInbox(u"a"_qs)},
            {u"label"_qs, MailboxSelection::label(u"l"_qs)},
            {u"snoozed"_qs, MailboxSelection::snoozed()},
            {u"trash"_qs, MailboxSelection::allTrash()}};
        // Searching counts as on only when the text is non-empty. An empty loadFailure cell
        // becomes nullopt, so "" in the table means nothing failed.
        const EmptyListState state = EmptyListState::of(!search.isEmpty(), search, ListFilter(filter), selections[selection],
                                                        allTabs, InboxCategory(category),
                                                        loadFailure.isEmpty() ? std::nullopt : std::optional(loadFailure));
        QCOMPARE(state.title, title);
        QCOMPARE(state.icon, icon);
        QCOMPARE(state.hint, hint);
        // Only the presence of the VIP hint is tabled. When it is shown it must be this exact
        // sentence; otherwise it must be an empty string.
        QCOMPARE(state.vipHint, vipHint ? u"Right-click a sender and choose Add to VIPs."_qs : QString());
    }

    // Badges are capped: above 999 the badge reads "999+", and zero shows no badge. The spoken
    // name still carries the full count and drops the count part only at zero.
    void tabBadges_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("none") << 0 << "" << "Primary";
        QTest::newRow("seven") << 7 << "7" << "Primary, 7 unread";
        QTest::newRow("999") << 999 << "999" << "Primary, 999 unread";
        QTest::newRow("1000") << 1000 << "999+" << "Primary, 1000 unread";
        QTest::newRow("12345") << 12345 << "999+" << "Primary, 12345 unread";
    }

    void tabBadges()
    {
        QFETCH(int, count);
        QFETCH(QString, badge);
        QFETCH(QString, spoken);
        QCOMPARE(SmartTabs::badge(count), badge);
        QCOMPARE(SmartTabs::accessibleName(u"Primary"_qs, count), spoken);
    }

    // Each text is split on line feeds alone and empty pieces are discarded. The ids come out in
    // order, one text after another. A carriage return stays inside the id, so "a\r\nb" is a
    // single id.
    void droppedIDs_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("two ids") << QStringList{u"a\nb"_qs} << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("empty pieces dropped, items in order")
            << QStringList{u"a\n\nb\n"_qs, u"c"_qs} << QStringList{u"a"_qs, u"b"_qs, u"c"_qs};
        QTest::newRow("CR LF is not a line feed") << QStringList{u"a\r\nb"_qs} << QStringList{u"a\r\nb"_qs};
        QTest::newRow("nothing") << QStringList{u""_qs, u"\n"_qs} << QStringList{};
    }

    void droppedIDs()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, ids);
        QCOMPARE(SmartTabs::droppedIDs(texts), ids);
    }

    // The strip has five tabs here. Index 0 is the all-tabs entry, index 3 is Promotions (short
    // title "Promos") and index 4 is Social, as the drop below shows. The on() helper writes one
    // '1' or '0' per tab, in tab order.
    void tabs()
    {
        ListFixture fixture;
        const QStringList ids = fixture.fill(3);
        MailStore &store = fixture.store();
        SmartTabs tabs(store);
        store.setAllTabs(true);
        // Opening a message gives the store a focused id, so the click that follows can be seen to
        // clear it.
        store.open(ids[0]);
        auto on = [&] {
            QString shown;
            for (const QVariant &tab : tabs.tabs())
                shown += tab.toMap()[u"on"_qs].toBool() ? u'1' : u'0';
            return shown;
        };
        // Only the all-tabs entry is on, because setAllTabs(true) was called just before.
        QCOMPARE(on(), u"10000"_qs);
        QCOMPARE(tabs.tabs()[3].toMap()[u"shortTitle"_qs].toString(), u"Promos"_qs);
        // Clicking the tab that is on still clears the focus.
        tabs.click(0);
        QVERIFY(store.listScope().allTabs());
        QVERIFY(!store.focusedID());
        tabs.click(3);
        QCOMPARE(on(), u"00010"_qs);
        QCOMPARE(store.listScope().category(), InboxCategory::promotions);
        // Focus is set again while Promotions is already on, to show that re-clicking the current
        // category clears the focus too.
        store.open(ids[1]);
        tabs.click(3);
        QVERIFY(!store.focusedID());
        // A drop on a category files the messages under it, and their senders' other mail; "All" takes no drops.
        MessageSummary other = store.messages()[ids[2]];
        // Gives this message a sender of its own. The drop on Social carries the dropped messages'
        // senders' mail with it, so this one must stay in Primary.
        other.from = MailAddress{u"Bo"_qs, u"bo@elsewhere.example"_qs};
        store.setMessage(other);
        // The all-tabs entry refuses a drop, and drop() reports that with false.
        QVERIFY(!tabs.drop(0, {ids[0]}));
        // A single text holding two ids joined by a line feed is read the same way droppedIDs
        // reads it, so both messages are filed.
        QVERIFY(tabs.drop(4, {ids[0] + u'\n' + ids[1]}));
        QCOMPARE(store.mailLists().tab(store.messages()[ids[0]]), InboxCategory::social);
        QCOMPARE(store.mailLists().tab(store.messages()[ids[1]]), InboxCategory::social);
        QCOMPARE(store.mailLists().tab(store.messages()[ids[2]]), InboxCategory::primary);
    }

    void vipStrip()
    {
        ListFixture fixture;
        MailStore &store = fixture.store();
        // A contact whose address differs from the VIP only in letter case still names the chip.
        MessageSummary message = StoreFixtures::message(u"acct-1"_qs, u"INBOX"_qs, 1, ListFixture::noon - 60);
        message.from = MailAddress{u"Ada Lovelace"_qs, u"Ada@Sender.example"_qs};
        store.setMessage(message);
        // Three VIPs, and the chips keep this order. A VIP with no known contact gets its local
        // part as the label. The Ada chip takes the contact's first name, even though the stored
        // address has different letter case. An address with an empty local part shows its domain.
        store.userCollections().setVips({u"zed@vip.example"_qs, u"ada@sender.example"_qs, u"@odd.example"_qs});
        VIPStrip strip(store);
        auto chip = [&](int i, const QString &field) { return strip.chips()[i].toMap()[field]; };
        QCOMPARE(strip.chips().size(), 3);
        QCOMPARE(chip(0, u"vip"_qs).toString(), u"zed@vip.example"_qs);
        QCOMPARE(chip(0, u"label"_qs).toString(), u"zed"_qs);
        QCOMPARE(chip(1, u"name"_qs).toString(), u"Ada Lovelace"_qs);
        QCOMPARE(chip(1, u"label"_qs).toString(), u"Ada"_qs);
        QCOMPARE(chip(2, u"label"_qs).toString(), u"odd.example"_qs);
        strip.click(u"zed@vip.example"_qs);
        QCOMPARE(store.listScope().vipFilter(), u"zed@vip.example"_qs);
        QVERIFY(chip(0, u"chosen"_qs).toBool());
        strip.click(u"ada@sender.example"_qs);
        QCOMPARE(store.listScope().vipFilter(), u"ada@sender.example"_qs);
        // A second click on the chosen chip clears the VIP filter rather than keeping it.
        strip.click(u"ada@sender.example"_qs);
        QVERIFY(!store.listScope().vipFilter());
        // Removing the chosen VIP keeps the filter naming it.
        strip.click(u"zed@vip.example"_qs);
        strip.remove(u"zed@vip.example"_qs);
        QCOMPARE(strip.chips().size(), 2);
        QCOMPARE(store.listScope().vipFilter(), u"zed@vip.example"_qs);
        QCOMPARE(store.toast()->message, u"Removed from VIPs"_qs);

        // Only a change of the chips is announced: a mark-read leaves them as they were, a VIP's new name not.
        int announced = 0;
        connect(&strip, &VIPStrip::chipsChanged, this, [&announced] { ++announced; });
        QList<MailStore::Property> told;
        connect(&store, &MailStore::changed, this, [&told](MailStore::Property property) { told.append(property); });
        // The changes above are told first, in one go.
        QTRY_VERIFY(told.contains(MailStore::Property::vips));
        announced = 0;
        told.clear();
        MessageSummary read = store.messages().value(message.id);
        // Flipping the read flag changes the messages but none of the chips' fields, so
        // chipsChanged must stay silent.
        read.seen = !read.seen;
        store.setMessage(read);
        QTRY_VERIFY(told.contains(MailStore::Property::messages));
        QCOMPARE(announced, 0);
        // A new sender name does change the label source of the Ada chip, so exactly one
        // announcement is expected.
        read.from.name = u"Ada King"_qs;
        store.setMessage(read);
        QTRY_COMPARE(announced, 1);
        QCOMPARE(chip(0, u"name"_qs).toString(), u"Ada King"_qs);
    }

    // Each recipient is written as "Name <address>" and parsed in scheduledRows. The time column
    // is checked against a placeholder because the real status text depends on the calendar and is
    // compared on its own.
    void scheduledRows_data()
    {
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("sending");
        // The submission's end went out and no answer came back.
        QTest::addColumn<bool>("cutOff");
        QTest::addColumn<QStringList>("row");
        const QString time = u"<time>"_qs;
        // recipients, avatar name, avatar email, status kind, status, subject, first button, held, enabled.
        QTest::newRow("waiting") << QStringList{u"Ada <ada@x.example>"_qs, u"<bo@x.example>"_qs} << "Plans" << "" << false << false
            << QStringList{u"Ada, bo"_qs, u"Ada"_qs, u"ada@x.example"_qs, u"time"_qs, time, u"Plans"_qs, u"Send Now"_qs, u"0"_qs, u"1"_qs};
        QTest::newRow("no recipients, no subject") << QStringList{} << "" << "" << false << false
            << QStringList{u""_qs, u"?"_qs, u""_qs, u"time"_qs, time, u"(No subject)"_qs, u"Send Now"_qs, u"0"_qs, u"1"_qs};
        QTest::newRow("address starting with an at sign") << QStringList{u"<@odd@x.example>"_qs} << "  " << "" << false << false
            << QStringList{u"odd"_qs, u"odd"_qs, u"@odd@x.example"_qs, u"time"_qs, time, u"  "_qs, u"Send Now"_qs, u"0"_qs, u"1"_qs};
        QTest::newRow("failed") << QStringList{u"<bo@x.example>"_qs} << "S" << "Refused" << false << false
            << QStringList{u"bo"_qs, u"bo"_qs, u"bo@x.example"_qs, u"failed"_qs, u"Failed"_qs, u"S"_qs, u"Retry"_qs, u"0"_qs, u"1"_qs};
        // While the message id is in the sending set, the row shows "Sending…" and is disabled,
        // but it keeps the Retry button its error gives it.
        QTest::newRow("failed and being sent") << QStringList{u"<bo@x.example>"_qs} << "S" << "Refused" << true << false
            << QStringList{u"bo"_qs, u"bo"_qs, u"bo@x.example"_qs, u"sending"_qs, u"Sending…"_qs, u"S"_qs, u"Retry"_qs, u"0"_qs, u"0"_qs};
        // A row is held only when a delivery error and the possibly-accepted submission are both
        // present. That turns the button into "Send Again".
        QTest::newRow("held") << QStringList{u"<bo@x.example>"_qs} << "S" << "Cut off" << false << true
            << QStringList{u"bo"_qs, u"bo"_qs, u"bo@x.example"_qs, u"failed"_qs, u"Failed"_qs, u"S"_qs, u"Send Again"_qs, u"1"_qs, u"1"_qs};
        // A later message that went out whole once and waits again for its time is not held.
        QTest::newRow("cut off, error cleared") << QStringList{u"<bo@x.example>"_qs} << "S" << "" << false << true
            << QStringList{u"bo"_qs, u"bo"_qs, u"bo@x.example"_qs, u"time"_qs, time, u"S"_qs, u"Send Now"_qs, u"0"_qs, u"1"_qs};
    }

    void scheduledRows()
    {
        QFETCH(QStringList, to);
        QFETCH(QString, subject);
        QFETCH(QString, error);
        QFETCH(bool, sending);
        QFETCH(bool, cutOff);
        QFETCH(QStringList, row);
        OutgoingMessage message;
        message.id = u"out-1"_qs;
        for (const QString &address : to) {
            // Everything left of '<', trimmed, becomes the name, and what lies between '<' and the
            // final character becomes the address. Every row has a '<' and ends in '>'; a bare
            // "<address>" yields an empty name.
            const qsizetype open = address.indexOf(u'<');
            message.to.append(MailAddress{address.left(open).trimmed(), address.mid(open + 1).chopped(1)});
        }
        message.subject = subject;
        message.text = u"Body"_qs;
        message.sendAt = 1'781'085'600;
        if (!error.isEmpty())
            message.deliveryError = error;
        if (cutOff)
            message.submission = OutgoingMessage::Submission::possiblyAccepted;
        const LocaleCalendar calendar(SearchCalendar{QTimeZone("Europe/Berlin"), Qt::Monday}, u"en_US"_qs);
        const ScheduledList::Row shown =
            ScheduledList::row(message, sending ? QSet<QString>{message.id} : QSet<QString>{}, calendar);
        // Flattens the row into the same order as the data column. Booleans become "1" or "0", and
        // a time status is replaced by the placeholder.
        const QStringList got{shown.recipients, shown.avatarName, shown.avatarEmail, shown.statusKind,
                              shown.statusKind == u"time" ? u"<time>"_qs : shown.status, shown.subject,
                              shown.firstButton, shown.held ? u"1"_qs : u"0"_qs, shown.enabled ? u"1"_qs : u"0"_qs};
        QCOMPARE(got, row);
        QCOMPARE(shown.error, error);
        QCOMPARE(shown.preview, u"Body"_qs);
        if (shown.statusKind == u"time")
            QCOMPARE(shown.status, u"Jun 10, 2026, 12:00\u202FPM"_qs);
    }

    // Index 3 is the focus layout, which also collapses the sidebar. Index 2 sets compact mode and
    // expands the sidebar again.
    void layoutPicker()
    {
        ListFixture fixture;
        MailStore &store = fixture.store();
        LayoutPicker picker(store);
        const QVariantList choices = picker.choices();
        QCOMPARE(choices.size(), 4);
        QCOMPARE(choices[1].toMap()[u"title"_qs].toString(), u"Wide List"_qs);
        QCOMPARE(choices[1].toMap()[u"accessibleName"_qs].toString(), u"Wide List layout"_qs);
        picker.choose(3);
        QCOMPARE(store.settings().layout, MailLayout::focus);
        QVERIFY(store.settings().sidebarCollapsed);
        QVERIFY(picker.choices()[3].toMap()[u"selected"_qs].toBool());
        // Choosing the current layout again still shows a hidden reader and closes the wide one.
        picker.choose(2);
        QVERIFY(store.settings().compactMode);
        QVERIFY(!store.settings().sidebarCollapsed);
        store.changeSettings([](AppSettings &settings) { settings.readerHidden = true; });
        store.windowState().setWideReaderOpen(true);
        // Choosing the layout that is already current is not a no-op: it still clears readerHidden
        // and closes the wide reader.
        picker.choose(2);
        QVERIFY(!store.settings().readerHidden);
        QVERIFY(!store.windowState().wideReaderOpen());
    }
};

QTEST_GUILESS_MAIN(tst_ListParts)
#include "tst_ListParts.moc"
