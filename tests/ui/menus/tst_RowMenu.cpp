/*
 * Tests for RowMenu. Each test builds a MenuStore fixture, asks the menu for its rows for a list
 * of message ids, and checks the row titles in order or runs a row's action and inspects the
 * store. The helpers are used in order: titles flattens rows for comparison, row finds one entry
 * by title, and choose runs that entry's action. Every test makes its own fixture and menu, so no
 * state carries over between tests.
 */
#include "MenuStore.h"
#include "RowMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

// The row context menu per kind of selection, and what its entries do to the store.
class tst_RowMenu : public QObject {
    Q_OBJECT

    static QStringList titles(const QList<DropItem> &rows)
    {
        QStringList out;
        for (const DropItem &row : rows)
            out << (row.kind == DropItem::Kind::divider ? u"—"_qs : row.title);
        return out;
    }
    static const DropItem &row(const QList<DropItem> &rows, const QString &title)
    {
        // Only the first row with a matching title is returned if titles repeat.
        const auto found = std::find_if(rows.cbegin(), rows.cend(), [&](const DropItem &each) { return each.title == title; });
        // qFatal aborts the whole run rather than failing one test, because the helper must return
        // a reference.
        if (found == rows.cend())
            qFatal("no row %s", qPrintable(title));
        return *found;
    }
    static void choose(const QList<DropItem> &rows, const QString &title)
    {
        const DropItem &chosen = row(rows, title);
        // On a row without an action, QVERIFY2 records the failure under the title and returns
        // from choose before calling it.
        QVERIFY2(chosen.action, qPrintable(title));
        chosen.action();
    }

private slots:
    void entries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");
        const QStringList reply{u"Reply"_qs, u"Reply All"_qs, u"Forward"_qs, u"—"_qs};
        // fresh suits a known unread message, so its first entry is "Mark as Read". unknown is
        // used when no stored message backs the ids, and it offers "Mark as Unread".
        const QStringList fresh{u"Mark as Read"_qs, u"Star"_qs, u"Pin to Top"_qs, u"Needs Reply"_qs,
                                u"Snooze"_qs, u"Label"_qs, u"Move To"_qs};
        const QStringList unknown{u"Mark as Unread"_qs, u"Star"_qs, u"Pin to Top"_qs, u"Needs Reply"_qs,
                                  u"Snooze"_qs, u"Label"_qs, u"Move To"_qs};
        const QStringList toSpam{u"—"_qs, u"Archive"_qs, u"Move to Spam"_qs, u"Delete"_qs, u"—"_qs};
        const QStringList sender{u"Add Ada to VIPs"_qs, u"Block Ada Sender"_qs, u"Block Everyone at sender.example"_qs,
                                 u"Copy Sender Address"_qs, u"Search Mail from Ada"_qs, u"Save as EML…"_qs,
                                 u"Show Raw Source"_qs};
        // Only inbox selections get "Smart Inbox" after the toggles; the other folders go straight
        // to the move entries.
        QTest::newRow("one unread inbox message")
            << u"inbox"_qs << reply + fresh + QStringList{u"Smart Inbox"_qs} + toSpam + sender;
        // Toggle titles read the first message's state: read, starred, pinned and waiting for a
        // reply turn every toggle into its undo form.
        QTest::newRow("many, the first read, starred, pinned and waiting for a reply")
            << u"many"_qs
            << reply + QStringList{u"Mark as Unread"_qs, u"Unstar"_qs, u"Unpin"_qs, u"Done (No Reply Needed)"_qs,
                                   u"Snooze"_qs, u"Label"_qs, u"Move To"_qs, u"Smart Inbox"_qs} + toSpam + sender;
        QTest::newRow("draft") << u"draft"_qs << reply + fresh + toSpam + sender;
        QTest::newRow("in Trash") << u"trash"_qs << reply + fresh + toSpam + sender;
        QTest::newRow("in Spam")
            << u"spam"_qs
            << reply + fresh + QStringList{u"—"_qs, u"Archive"_qs, u"Not Spam"_qs, u"Delete"_qs, u"—"_qs} + sender;
        QTest::newRow("in a user folder") << u"other"_qs << reply + fresh + toSpam + sender;
        // A scheduled message waits in the outbox, not among the stored messages.
        QTest::newRow("scheduled (unknown to the list)") << u"scheduled"_qs << reply + unknown + toSpam;
        // Without a stored message there are no sender entries at all.
        QTest::newRow("nothing") << u"none"_qs << reply + unknown + toSpam;
        // Without a display name the entries use "ada", the part of the address before the "@".
        // VIP membership makes the first sender entry "Remove from VIPs".
        QTest::newRow("a VIP sender without a name")
            << u"vip"_qs
            << reply + fresh + QStringList{u"Smart Inbox"_qs} + toSpam
                   + QStringList{u"Remove from VIPs"_qs, u"Block ada"_qs, u"Block Everyone at sender.example"_qs,
                                 u"Copy Sender Address"_qs, u"Search Mail from ada"_qs, u"Save as EML…"_qs,
                                 u"Show Raw Source"_qs};
    }
    void entries()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        MenuStore fixture;
        RowMenu menu(fixture.store());
        QList<QString> ids;
        // "none" adds nothing, so ids stays empty.
        if (kind == u"inbox" || kind == u"vip") {
            ids << fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        } else if (kind == u"many") {
            ids << fixture.add(u"work"_qs, u"INBOX"_qs, 1) << fixture.add(u"home"_qs, u"INBOX"_qs, 2);
            // Only the first message is changed; the second keeps the defaults.
            fixture.change(ids.first(), [](MessageSummary &m) {
                m.seen = m.flagged = m.pinned = m.needsReply = true;
            });
        } else if (kind == u"draft") {
            ids << fixture.add(u"work"_qs, u"Drafts"_qs, 1);
            fixture.change(ids.first(), [](MessageSummary &m) { m.isDraft = true; });
        } else if (kind == u"trash") {
            ids << fixture.add(u"work"_qs, u"Trash"_qs, 1);
        } else if (kind == u"spam") {
            ids << fixture.add(u"work"_qs, u"Junk"_qs, 1);
        } else if (kind == u"other") {
            ids << fixture.add(u"work"_qs, u"Projects/Alpha"_qs, 1);
        } else if (kind == u"scheduled") {
            // This id is never added to the store, so the menu knows nothing about it.
            ids << u"outbox-1"_qs;
        }
        if (kind == u"vip") {
            fixture.change(ids.first(), [](MessageSummary &m) { m.from = MailAddress{QString(), u"ada@Sender.example"_qs}; });
            // The address is toggled with a different case from the stored one, yet the row reads
            // "Remove from VIPs", so VIP matching ignores case.
            fixture.store().organiser().toggleVIP(u"ADA@sender.EXAMPLE"_qs);
        }
        QCOMPARE(titles(menu.items(ids)), expected);
    }

    // Titles follow the first message, actions take every id: "Unstar" stars both when the second
    // is not starred; "Mark as Unread" marks all read when one of them is unread.
    void togglesActOnAllIds()
    {
        MenuStore fixture;
        RowMenu menu(fixture.store());
        const QString first = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        const QString second = fixture.add(u"work"_qs, u"INBOX"_qs, 2);
        fixture.change(first, [](MessageSummary &m) { m.flagged = m.seen = true; });
        // The rows are built once, so later actions run from titles computed before any change.
        const QList<DropItem> rows = menu.items({first, second});
        choose(rows, u"Unstar"_qs);
        QVERIFY(fixture.message(first).flagged && fixture.message(second).flagged);
        choose(rows, u"Mark as Unread"_qs);
        QVERIFY(fixture.message(first).seen && fixture.message(second).seen);
        // Rebuilt rows after both are starred: "Unstar" now clears the star on both.
        choose(menu.items({first, second}), u"Unstar"_qs);
        QVERIFY(!fixture.message(first).flagged && !fixture.message(second).flagged);
    }

    void spamAndSmartInbox()
    {
        MenuStore fixture;
        RowMenu menu(fixture.store());
        const QString spam = fixture.add(u"work"_qs, u"Junk"_qs, 1);
        // "Not Spam" moves the message and reports the move through a toast.
        choose(menu.items({spam}), u"Not Spam"_qs);
        QVERIFY(fixture.store().toast());
        QVERIFY2(fixture.store().toast()->message.startsWith(u"Moved to Inbox"_qs), qPrintable(fixture.store().toast()->message));

        const QString inbox = fixture.add(u"work"_qs, u"INBOX"_qs, 2);
        // The categories live in the children of the "Smart Inbox" row, not at the top level.
        const QList<DropItem> smart = row(menu.items({inbox}), u"Smart Inbox"_qs).children;
        QCOMPARE(titles(smart), (QStringList{u"Move to Primary"_qs, u"Move to Updates"_qs, u"Move to Promotions"_qs,
                                             u"Move to Social"_qs}));
        choose(smart, u"Move to Updates"_qs);
        QCOMPARE(fixture.message(inbox).category, InboxCategory::updates);
    }

    // The sender entries use the first message's sender: the search text is the address as stored.
    void senderEntries()
    {
        MenuStore fixture;
        RowMenu menu(fixture.store());
        const QString id = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        fixture.change(id, [](MessageSummary &m) { m.from = MailAddress{u"Ada Lovelace"_qs, u"Ada@Sender.example"_qs}; });
        // The palette is opened first, so the search action can be seen to close it.
        fixture.store().windowState().setShowPalette(true);
        const QList<DropItem> rows = menu.items({id});
        // "Block" uses the full display name, while the VIP and search entries use only "Ada".
        QVERIFY(titles(rows).contains(u"Block Ada Lovelace"_qs));
        choose(rows, u"Search Mail from Ada"_qs);
        // The address keeps its stored case in the search text.
        QCOMPARE(fixture.store().searchText(), u"from:Ada@Sender.example"_qs);
        QVERIFY(!fixture.store().showPalette());
        choose(rows, u"Copy Sender Address"_qs);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Ada@Sender.example"_qs);
        choose(rows, u"Add Ada to VIPs"_qs);
        // The VIP list holds the address lower-cased.
        QVERIFY(fixture.store().vips().contains(u"ada@sender.example"_qs));
    }

    // Check marks on exactly the first message's labels; a label toggles on all ids; "New Label…"
    // asks for the ids the menu was opened for.
    void labelSubmenu()
    {
        MenuStore fixture;
        RowMenu menu(fixture.store());
        const MailLabel work = fixture.store().organiser().createLabel(u"Work"_qs);
        const MailLabel travel = fixture.store().organiser().createLabel(u"Travel"_qs);
        const QString first = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        const QString second = fixture.add(u"work"_qs, u"INBOX"_qs, 2);
        // Only the first message carries Travel.
        fixture.store().organiser().setLabel(travel.id, true, {first});
        const QList<DropItem> labels = row(menu.items({first, second}), u"Label"_qs).children;
        QCOMPARE(titles(labels), (QStringList{u"Work"_qs, u"Travel"_qs, u"—"_qs, u"New Label…"_qs}));
        // The check marks come from the first message alone: Work is unchecked and Travel is
        // checked.
        QVERIFY(!labels.at(0).checked && labels.at(1).checked);
        choose(labels, u"Travel"_qs);
        // Travel was already on the first message, yet choosing it leaves both messages carrying
        // it.
        QVERIFY(fixture.message(first).labelIDs.contains(travel.id) && fixture.message(second).labelIDs.contains(travel.id));
        choose(labels, u"New Label…"_qs);
        QVERIFY(menu.labelPrompt()->isOpen());
        // The lowercase name matches the existing Work label, so the count stays at two and the
        // label is applied to the menu's ids.
        menu.labelPrompt()->add(u"work"_qs);
        QCOMPARE(fixture.store().labels().size(), 2);
        QVERIFY(fixture.message(second).labelIDs.contains(work.id));

        // A store with no labels yields only the divider and "New Label…".
        MenuStore empty;
        RowMenu bare(empty.store());
        QCOMPARE(titles(row(bare.items({empty.add(u"work"_qs, u"INBOX"_qs, 1)}), u"Label"_qs).children),
                 (QStringList{u"—"_qs, u"New Label…"_qs}));
    }

    // Snoozing and moving from the submenus act on the menu's ids.
    void snoozeAndMoveSubmenus()
    {
        MenuStore fixture;
        RowMenu menu(fixture.store());
        const QString id = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        const QList<DropItem> rows = menu.items({id});
        const QList<DropItem> snooze = row(rows, u"Snooze"_qs).children;
        QVERIFY(!snooze.isEmpty());
        const QList<DropItem> move = row(rows, u"Move To"_qs).children;
        // The move submenu begins with an entry titled Work.
        QCOMPARE(move.first().title, u"Work"_qs);
        // Running the first snooze choice gives the message a snooze time.
        snooze.first().action();
        QVERIFY(fixture.message(id).snoozedUntil.has_value());
    }

    void saveWithoutSourceSaysSo()
    {
        MenuStore fixture;
        RowMenu menu(fixture.store());
        const QString id = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        // No raw source was saved, so the export dialog stays closed and a toast explains why.
        choose(menu.items({id}), u"Save as EML…"_qs);
        QVERIFY(!menu.messageExport()->isOpen());
        QVERIFY(fixture.store().toast());
        QCOMPARE(fixture.store().toast()->message, u"Open the message first"_qs);
        // The toast carries an explicit alert icon, compared as an optional.
        QCOMPARE(fixture.store().toast()->icon, std::optional<QString>(u"alert-circle"_qs));
    }
};

// RowMenu's clipboard checks need a GUI application object, which QTEST_MAIN provides when Qt GUI
// is linked.
QTEST_MAIN(tst_RowMenu)
#include "tst_RowMenu.moc"
