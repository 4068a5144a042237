/*
 * Drives a ListCard over a real MailStore built by ListFixture and checks the store's state and
 * the card's rows after each action. Ids from fill are held in list order, so tests name rows by
 * their position and translate with idsAt, positionsOf and positionOf. Several tests compare a
 * card that followed changes step by step against a new ListCard built on the same store, which
 * serves as the reference. Where a store change must reach the card through the event loop, the
 * checks wait with QTRY_ or an explicit wait.
 */
#include "ComposerRecorder.h"
#include "GeneratedMailbox.h"
#include "HeldPool.h"
#include "ListCard.h"
#include "DaySection.h"
#include "ListFixture.h"
#include "Persistence.h"
#include "StoreFixtures.h"
#include "SyncStatus.h"
#include "Timestamp.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The list pane's rules over a real store: clicks and ranges, keys in both schemes, drags and menus,
// the header's subtitle, the edit bar, requests for older mail, and rows that survive a sync pass.
class tst_ListCard : public QObject {
    Q_OBJECT

private:
    // Rows are named by their position in the list: "13" is the second and the fourth row.
    static QSet<QString> idsAt(const QStringList &ids, const QString &positions)
    {
        // Each character must be a digit naming an index inside ids; the resulting set drops
        // duplicates, so "11" selects one row.
        QSet<QString> set;
        for (const QChar position : positions)
            set.insert(ids[position.digitValue()]);
        return set;
    }
    static QString positionsOf(const QStringList &ids, const QSet<QString> &set)
    {
        // Positions come out in ascending order whatever order the set holds, so expectations must
        // be written ascending; ids not in the list add nothing.
        QString positions;
        for (int i = 0; i < ids.size(); ++i) {
            if (set.contains(ids[i]))
                positions += QString::number(i);
        }
        return positions;
    }
    static QString positionOf(const QStringList &ids, const std::optional<QString> &id)
    {
        // Returns "-" for no id, "?" for an id the list does not hold, otherwise its index.
        if (!id)
            return u"-"_qs;
        const qsizetype found = ids.indexOf(*id);
        return found < 0 ? u"?"_qs : QString::number(found);
    }

private slots:
    // Each row sets the anchor, focus and selection, then clicks one row with modifiers and
    // expects a new selection, anchor and focus. Example "shift down from the anchor": anchor 1,
    // focus 0, selection 1; shift-click row 4 selects 1234, keeps anchor 1 and leaves the focus on
    // 0.
    void clicks_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<int>("modifiers");
        // A row position, "-" for none or "x" for an id no longer in the list.
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("selectedBefore");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<QString>("anchorAfter");
        QTest::addColumn<QString>("focusAfter");
        // The names follow the Mac keys: Qt reports Command as ControlModifier and Option as
        // AltModifier.
        const int none = Qt::NoModifier, command = Qt::ControlModifier, shift = Qt::ShiftModifier;
        const int option = Qt::AltModifier;
        QTest::newRow("plain click opens") << false << none << "-" << "1" << "1" << 3 << "3" << "3" << "3";
        QTest::newRow("option plays no part") << false << option << "-" << "1" << "1" << 3 << "3" << "3" << "3";
        // A command-click adds row 3 and makes it the anchor, while the focus stays on 1.
        QTest::newRow("command adds") << false << command << "-" << "1" << "1" << 3 << "13" << "3" << "1";
        QTest::newRow("command takes out the only one") << false << command << "-" << "1" << "1" << 1 << "" << "1" << "1";
        QTest::newRow("command with shift toggles") << false << (command | shift) << "2" << "1" << "1" << 4 << "14" << "4" << "1";
        QTest::newRow("edit mode toggles") << true << none << "-" << "1" << "" << 2 << "2" << "2" << "1";
        // In edit mode shift does not make a range: clicking selected row 5 just takes it out,
        // leaving 0, and moves the anchor to 5.
        QTest::newRow("edit mode ignores shift") << true << shift << "0" << "1" << "05" << 5 << "0" << "5" << "1";
        QTest::newRow("shift down from the anchor") << false << shift << "1" << "0" << "1" << 4 << "1234" << "1" << "0";
        QTest::newRow("shift up from the anchor") << false << shift << "4" << "4" << "4" << 1 << "1234" << "4" << "4";
        // With no anchor the range starts from the focus, 2, and runs to 5, still leaving the
        // anchor unset.
        QTest::newRow("shift from the focus without anchor") << false << shift << "-" << "2" << "2" << 5 << "2345" << "-" << "2";
        QTest::newRow("shift on the anchor row") << false << shift << "3" << "0" << "0" << 3 << "3" << "3" << "0";
        QTest::newRow("shift with nothing to start from") << false << shift << "-" << "-" << "" << 2 << "2" << "2" << "2";
        // An anchor whose id is no longer listed cannot start a range, so the shift-click on row 4
        // acts as a plain click.
        QTest::newRow("shift from an anchor gone from the list") << false << shift << "x" << "1" << "1" << 4 << "4" << "4" << "4";
    }

    void clicks()
    {
        QFETCH(bool, editMode);
        QFETCH(int, modifiers);
        QFETCH(QString, anchor);
        QFETCH(QString, focus);
        QFETCH(QString, selectedBefore);
        QFETCH(int, clicked);
        QFETCH(QString, selectedAfter);
        QFETCH(QString, anchorAfter);
        QFETCH(QString, focusAfter);
        ListFixture fixture;
        const QStringList ids = fixture.fill(6);
        MailStore &store = fixture.store();
        ListCard card(store, fixture.clock());
        // The anchor can only be placed by a click, so a command-click sets it; the focus and
        // selection that click also changes are overwritten by the lines below.
        if (anchor != u"-")
            card.click(anchor == u"x" ? u"gone"_qs : ids[anchor.toInt()], Qt::ControlModifier);
        // The list is unfocused first, so the check below shows that the click itself gives the
        // list focus.
        card.setListFocused(false);
        store.setFocusedID(focus == u"-" ? std::nullopt : std::optional<QString>(ids[focus.toInt()]));
        store.setSelectedIDs(idsAt(ids, selectedBefore));
        card.setEditMode(editMode);

        card.click(ids[clicked], modifiers);

        QVERIFY(card.listFocused());
        QCOMPARE(positionsOf(ids, store.selectedIDs()), selectedAfter);
        // A "-" expected after an "x" anchor would mean the gone id is still held, which
        // positionOf reports as "?".
        QCOMPARE(positionOf(ids, card.anchorID()), anchorAfter == u"-" && anchor == u"x" ? u"?"_qs : anchorAfter);
        QCOMPARE(positionOf(ids, store.focusedID()), focusAfter);
    }

    // A move of the focus or the selection alone restyles only the rows it touches; their flags must come
    // out as a full refresh makes them: lines dropped above highlighted rows and under a day's last row.
    void highlightMovesMatchAFullRefresh_data()
    {
        QTest::addColumn<QString>("focusBefore");
        QTest::addColumn<QString>("selectedBefore");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<QString>("selectedAfter");
        // Rows 0-3 are today's, 4-7 yesterday's.
        QTest::newRow("focus moves down") << "1" << "1" << "2" << "2";
        QTest::newRow("focus to the first row") << "3" << "3" << "0" << "0";
        QTest::newRow("onto a day's last row") << "0" << "0" << "3" << "3";
        QTest::newRow("onto a day's first row") << "2" << "2" << "4" << "4";
        QTest::newRow("onto the last row") << "4" << "4" << "7" << "7";
        // The selection grows from row 1 to rows 1, 2, 3 and 5 while the focus stays on 1.
        QTest::newRow("selection grows") << "1" << "1" << "1" << "1235";
        QTest::newRow("selection shrinks") << "1" << "01234" << "1" << "14";
        QTest::newRow("all cleared") << "2" << "0123" << "-" << "";
        QTest::newRow("from nothing") << "-" << "" << "6" << "6";
    }

    void highlightMovesMatchAFullRefresh()
    {
        QFETCH(QString, focusBefore);
        QFETCH(QString, selectedBefore);
        QFETCH(QString, focusAfter);
        QFETCH(QString, selectedAfter);
        ListFixture fixture;
        const QStringList ids = fixture.fill(8);
        MailStore &store = fixture.store();
        // Rows 4–7 move back a day; as they were already the oldest, the list order and the ids'
        // positions stay the same.
        for (qsizetype i = 4; i < ids.size(); ++i) {
            MessageSummary message = store.messages().value(ids[i]);
            message.date -= 86400;
            store.setMessage(message);
        }
        const auto highlight = [&](const QString &focus, const QString &selected) {
            store.setFocusedID(focus == u"-" ? std::nullopt : std::optional<QString>(ids[focus.toInt()]));
            store.setSelectedIDs(idsAt(ids, selected));
        };
        // The "before" highlight is set ahead of building the card, so its first full build
        // reflects that state.
        highlight(focusBefore, selectedBefore);
        ListCard card(store, fixture.clock());
        // The list revision is read after the card is built; an unchanged revision after refresh
        // shows the card restyled rows without the store rebuilding its list.
        const std::int64_t listRev = store.mailLists().listCacheRev();
        highlight(focusAfter, selectedAfter);
        card.refresh();
        QCOMPARE(store.mailLists().listCacheRev(), listRev);
        // A card built on the changed state is the reference for the selected, separator and
        // section flags of every row.
        ListCard fresh(store, fixture.clock());
        const QList<ListRowData> rows = card.rows()->rows();
        const QList<ListRowData> expected = fresh.rows()->rows();
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].flags.selected, expected[i].flags.selected);
            QCOMPARE(rows[i].flags.separator, expected[i].flags.separator);
            QCOMPARE(rows[i].flags.section, expected[i].flags.section);
        }
    }

    // The range always measures from the same anchor; a second shift-click replaces the first range.
    void secondRangeReplacesTheFirst()
    {
        ListFixture fixture;
        const QStringList ids = fixture.fill(6);
        ListCard card(fixture.store(), fixture.clock());
        // The plain click makes row 2 both anchor and focus; both shift-clicks measure from it, so
        // the second one gives 012 rather than 012345.
        card.click(ids[2], Qt::NoModifier);
        card.click(ids[5], Qt::ShiftModifier);
        QCOMPARE(positionsOf(ids, fixture.store().selectedIDs()), u"2345"_qs);
        card.click(ids[0], Qt::ShiftModifier);
        QCOMPARE(positionsOf(ids, fixture.store().selectedIDs()), u"012"_qs);
        // Shift-clicks move neither the anchor nor the focus; only the plain click on row 2 set
        // them.
        QCOMPARE(positionOf(ids, fixture.store().focusedID()), u"2"_qs);
    }

    void markReadOnLeave()
    {
        ListFixture fixture;
        const QStringList ids = fixture.fill(4);
        MailStore &store = fixture.store();
        // Under the on-leave policy a message turns read only when a plain click opens another
        // row; clicking it again, shift-clicks and command-clicks do not count as leaving.
        store.changeSettings([](AppSettings &settings) { settings.markRead = MarkReadPolicy::onLeave; });
        ListCard card(store, fixture.clock());
        card.click(ids[0], Qt::NoModifier);
        card.click(ids[0], Qt::NoModifier);
        QVERIFY(!store.messages()[ids[0]].seen);
        card.click(ids[1], Qt::ShiftModifier);
        card.click(ids[2], Qt::ControlModifier);
        QVERIFY(!store.messages()[ids[0]].seen);
        const qsizetype undoBefore = store.undoStack().size();
        card.click(ids[3], Qt::NoModifier);
        QVERIFY(store.messages()[ids[0]].seen);
        QVERIFY(!store.messages()[ids[3]].seen);
        // The automatic read adds no undo entry, and the newly opened row 3 is still unread.
        QCOMPARE(store.undoStack().size(), undoBefore);
    }

    void wideLayoutOpensTheReader()
    {
        ListFixture fixture;
        const QStringList ids = fixture.fill(3);
        MailStore &store = fixture.store();
        store.windowColumns().applyLayout(MailLayout::wide);
        ListCard card(store, fixture.clock());
        // Return with nothing focused is not handled; a command-click focuses without opening the
        // reader, while a plain click opens it.
        QVERIFY(!card.key(Qt::Key_Return, {}, Qt::NoModifier));
        card.click(ids[1], Qt::ControlModifier);
        QVERIFY(!store.windowState().wideReaderOpen());
        card.click(ids[1], Qt::NoModifier);
        QVERIFY(store.windowState().wideReaderOpen());
        store.windowState().setWideReaderOpen(false);
        // With a focused row Return reopens the wide reader; in the columns layout Return is not
        // handled at all.
        QVERIFY(card.key(Qt::Key_Return, {}, Qt::NoModifier));
        QVERIFY(store.windowState().wideReaderOpen());
        store.windowColumns().applyLayout(MailLayout::columns);
        QVERIFY(!card.key(Qt::Key_Return, {}, Qt::NoModifier));
    }

    void listKeys()
    {
        ListFixture fixture;
        const QStringList ids = fixture.fill(4);
        MailStore &store = fixture.store();
        ListCard card(store, fixture.clock());
        QSignalSpy scrolls(&card, &ListCard::scrollTo);
        // Up with nothing focused focuses the last row and scrolls to it.
        QVERIFY(card.key(Qt::Key_Up, {}, Qt::NoModifier));
        QCOMPARE(store.focusedID(), ids[3]);
        // scrollTo carries the row and whether to animate; a key move scrolls at once, unlike the
        // animated scroll for a focus change in focusChangeScrolls.
        QCOMPARE(scrolls.last().at(0).toInt(), 3);
        QCOMPARE(scrolls.last().at(1).toBool(), false);
        // Down on the last row keeps the focus where it is but still counts as handled.
        QVERIFY(card.key(Qt::Key_Down, {}, Qt::NoModifier));
        QCOMPARE(store.focusedID(), ids[3]);
        // Escape: the VIP filter first, then the search, then nothing to do.
        store.setSearchText(u"invoice"_qs);
        // With a VIP filter and a search both set, each Escape undoes one, the filter first; a
        // third Escape is not handled.
        store.listScope().setVipFilter(u"vip@fixture.example"_qs);
        QVERIFY(card.key(Qt::Key_Escape, {}, Qt::NoModifier));
        QVERIFY(!store.listScope().vipFilter());
        QCOMPARE(store.searchText(), u"invoice"_qs);
        QVERIFY(card.key(Qt::Key_Escape, {}, Qt::NoModifier));
        QCOMPARE(store.searchText(), QString());
        QVERIFY(!card.key(Qt::Key_Escape, {}, Qt::NoModifier));
        // Delete sends the focused row to the trash.
        QVERIFY(card.key(Qt::Key_Backspace, {}, Qt::NoModifier));
        QVERIFY(!store.messages().contains(ids[3]));
        // Letters go nowhere under the app scheme.
        QVERIFY(!card.key(Qt::Key_J, u"j"_qs, Qt::NoModifier));
    }

    void singleKeys_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("handled");
        // What the store must show afterwards; see the checks below.
        QTest::addColumn<QString>("effect");
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier;
        QTest::newRow("app scheme ignores letters") << "app" << "e" << none << false << "nothing";
        QTest::newRow("j moves down") << "gmail" << "j" << none << true << "focus 2";
        QTest::newRow("k moves up") << "gmail" << "k" << none << true << "focus 0";
        QTest::newRow("e archives") << "gmail" << "e" << none << true << "gone";
        // "#" and "!" are typed with shift, so shift alone does not stop a shortcut.
        QTest::newRow("# deletes") << "gmail" << "#" << shift << true << "gone";
        QTest::newRow("! reports spam") << "gmail" << "!" << shift << true << "gone";
        QTest::newRow("s stars") << "gmail" << "s" << none << true << "starred";
        QTest::newRow("U marks unread") << "gmail" << "U" << shift << true << "unread";
        QTest::newRow("I marks read") << "gmail" << "I" << shift << true << "read";
        QTest::newRow("r replies") << "gmail" << "r" << none << true << "reply";
        QTest::newRow("a replies to all") << "gmail" << "a" << none << true << "reply all";
        QTest::newRow("f forwards") << "gmail" << "f" << none << true << "forward";
        QTest::newRow("c writes a new message") << "gmail" << "c" << none << true << "new";
        QTest::newRow("b snoozes") << "gmail" << "b" << none << true << "snoozed";
        QTest::newRow("/ opens the palette") << "gmail" << "/" << none << true << "palette";
        QTest::newRow("lower-case u is nothing") << "gmail" << "u" << none << false << "nothing";
        QTest::newRow("upper-case E is nothing") << "gmail" << "E" << shift << false << "nothing";
        QTest::newRow("control passes through") << "gmail" << "e" << int(Qt::ControlModifier) << false << "nothing";
        QTest::newRow("option passes through") << "gmail" << "j" << int(Qt::AltModifier) << false << "nothing";
        QTest::newRow("keypad passes through") << "gmail" << "j" << int(Qt::KeypadModifier) << false << "nothing";
    }

    void singleKeys()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(bool, handled);
        QFETCH(QString, effect);
        ListFixture fixture;
        const QStringList ids = fixture.fill(3);
        MailStore &store = fixture.store();
        // The recorder collects compose requests in place of opening composer windows.
        auto composer = std::make_shared<ComposerRecorder>();
        store.setComposerWindows(composer);
        store.changeSettings([&](AppSettings &settings) {
            settings.shortcutScheme = scheme == u"gmail" ? ShortcutScheme::gmail : ShortcutScheme::app;
            // The never policy keeps opening the middle row from marking it read, so the read and
            // unread rows start from a known state.
            settings.markRead = MarkReadPolicy::never;
        });
        ListCard card(store, fixture.clock());
        // Opening the middle row focuses it; every shortcut acts on it, and j and k move to rows 2
        // and 0.
        store.open(ids[1]);
        if (effect == u"read")
            store.setSeen({ids[1]}, false, false);
        else if (effect == u"unread")
            store.setSeen({ids[1]}, true, false);
        const MessageSummary before = store.messages()[ids[1]];
        const bool paletteBefore = store.showPalette();

        // The key code is 0, so only the text and modifiers decide what the scheme does.
        QCOMPARE(card.key(0, text, modifiers), handled);

        const auto &messages = store.messages();
        if (effect == u"nothing") {
            QCOMPARE(store.focusedID(), ids[1]);
            QCOMPARE(messages[ids[1]], before);
            QCOMPARE(store.showPalette(), paletteBefore);
            QVERIFY(composer->opened.isEmpty());
        } else if (effect.startsWith(u"focus ")) {
            QCOMPARE(store.focusedID(), ids[effect.back().digitValue()]);
        } else if (effect == u"gone") {
            QVERIFY(!messages.contains(ids[1]));
        } else if (effect == u"starred") {
            QVERIFY(messages[ids[1]].flagged);
            // A second s unstars the message, so the key toggles the star.
            QVERIFY(card.key(0, text, modifiers));
            QVERIFY(!store.messages()[ids[1]].flagged);
        } else if (effect == u"unread" || effect == u"read") {
            QCOMPARE(messages[ids[1]].seen, effect == u"read");
        } else if (effect.startsWith(u"reply")) {
            QVERIFY(store.inlineReply());
            QCOMPARE(store.inlineReply()->all, effect == u"reply all");
        } else if (effect == u"forward" || effect == u"new") {
            // The composer request may arrive after key returns, so the check waits for it.
            QTRY_COMPARE(composer->opened.size(), 1);
            const ComposeRequest &request = composer->opened.first().first;
            QCOMPARE(request.kind, effect == u"new" ? ComposeRequest::Kind::new_ : ComposeRequest::Kind::forward);
            QCOMPARE(request.messageID, effect == u"new" ? std::nullopt : std::optional<QString>(ids[1]));
        } else if (effect == u"snoozed") {
            // Tomorrow morning at 08:00 from a Wednesday 10:00 in the machine's zone.
            const std::optional<double> until = messages.value(ids[1]).snoozedUntil;
            QVERIFY(until);
            // The exact hour depends on the machine's time zone, so only a window from noon to two
            // days later is checked.
            QVERIFY(*until > ListFixture::noon);
            QVERIFY(*until < ListFixture::noon + 2 * 86400);
        } else if (effect == u"palette") {
            QVERIFY(store.showPalette());
        } else {
            QFAIL("unknown effect");
        }
    }

    // "s" stars every target when one is not starred, and unstars them only when all are.
    void starMixedSelection()
    {
        ListFixture fixture;
        const QStringList ids = fixture.fill(3);
        MailStore &store = fixture.store();
        store.changeSettings([](AppSettings &settings) { settings.shortcutScheme = ShortcutScheme::gmail; });
        // Two of three rows are starred, so a mixed selection is the target of s.
        store.organiser().setFlagged({ids[0], ids[1]}, true, false);
        store.setSelectedIDs({ids[0], ids[1], ids[2]});
        ListCard card(store, fixture.clock());
        // gmailKey is called directly with the letter, and it acts on all three selected rows.
        QVERIFY(card.gmailKey(u"s"_qs, Qt::NoModifier));
        for (const QString &id : ids)
            QVERIFY(store.messages()[id].flagged);
        QVERIFY(card.gmailKey(u"s"_qs, Qt::NoModifier));
        for (const QString &id : ids)
            QVERIFY(!store.messages()[id].flagged);
    }

    // A drag or menu on a row outside the selection acts on that row alone; on a row inside the
    // selection it acts on the whole selection.
    void dragsAndMenus_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("menu");
        QTest::newRow("unselected row among a selection") << "01" << 3 << "3" << 1 << "3";
        QTest::newRow("one of five selected") << "01234" << 2 << "01234" << 5 << "01234";
        QTest::newRow("the only selected row") << "2" << 2 << "2" << 1 << "2";
        QTest::newRow("nothing selected") << "" << 4 << "4" << 1 << "4";
    }

    void dragsAndMenus()
    {
        QFETCH(QString, selected);
        QFETCH(int, row);
        QFETCH(QString, dragged);
        QFETCH(int, count);
        QFETCH(QString, menu);
        ListFixture fixture;
        const QStringList ids = fixture.fill(6);
        MailStore &store = fixture.store();
        store.setSelectedIDs(idsAt(ids, selected));
        ListCard card(store, fixture.clock());
        // The payload is ids joined by newlines with none at the end; comparing both the set and
        // the count catches a duplicated id.
        const QString payload = card.dragPayload(ids[row]);
        QVERIFY(!payload.endsWith(u'\n'));
        const QStringList pieces = payload.split(u'\n');
        QCOMPARE(positionsOf(ids, QSet<QString>(pieces.cbegin(), pieces.cend())), dragged);
        QCOMPARE(pieces.size(), dragged.size());
        QCOMPARE(card.dragCount(ids[row]), count);
        // The label reads "N messages" for two or more, otherwise the dragged row's subject.
        QCOMPARE(card.dragLabel(ids[row]),
                 count >= 2 ? u"%1 messages"_qs.arg(count) : store.messages()[ids[row]].subject);
        const QStringList targets = card.menuTargets(ids[row]);
        QCOMPARE(positionsOf(ids, QSet<QString>(targets.cbegin(), targets.cend())), menu);
        QCOMPARE(targets.size(), menu.size());
    }

    // A conversation dragged by its row carries every message of it.
    void dragWidensToConversations()
    {
        // Two unrelated rows come first; uid 10, the reply, is newer than uid 9, the message it
        // answers.
        ListFixture fixture;
        fixture.fill(2);
        MailStore &store = fixture.store();
        MessageSummary reply = store.messages()[fixture.add(10)];
        MessageSummary first = store.messages()[fixture.add(9)];
        reply.references = {first.messageID};
        reply.inReplyTo = first.messageID;
        store.setMessage(reply);
        ListCard card(store, fixture.clock());
        // Grouping is on by default, so reply and first form one conversation row.
        QVERIFY(store.settings().groupConversations);
        const QStringList pieces = card.dragPayload(reply.id).split(u'\n');
        QCOMPARE(QSet<QString>(pieces.cbegin(), pieces.cend()), (QSet<QString>{reply.id, first.id}));
    }

    // Subtitle parts follow the selection, the search, a message count and acct-2's sync phase. In
    // all inboxes the updated text appears while syncing or after an error but not when idle or
    // offline; a search or another folder shows only it. Drafts shows its draft count unless there
    // is a search.
    void subtitle_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("sync");
        QTest::addColumn<QStringList>("parts");
        // Rows that expect "<updated>" get the store's updated text at that position, filled in by
        // subtitle().
        const QString updated = u"<updated>"_qs;
        QTest::newRow("all inboxes, idle") << "all" << "" << 12 << "idle" << QStringList{u"2 accounts"_qs, u"12 unread"_qs};
        QTest::newRow("all inboxes, syncing") << "all" << "" << 12 << "syncing"
                                              << QStringList{u"2 accounts"_qs, u"12 unread"_qs, updated};
        QTest::newRow("all inboxes, an error") << "all" << "" << 0 << "error" << QStringList{u"2 accounts"_qs, updated};
        QTest::newRow("all inboxes, offline") << "all" << "" << 0 << "offline" << QStringList{u"2 accounts"_qs};
        QTest::newRow("all inboxes, one account focused") << "focused" << "" << 3 << "idle"
                                                         << QStringList{u"noor1@fixture.example"_qs, u"3 unread"_qs};
        QTest::newRow("searching") << "all" << "invoice" << 5 << "idle" << QStringList{updated};
        QTest::newRow("a folder with nothing new") << "sent" << "" << 0 << "idle" << QStringList{updated};
        QTest::newRow("no drafts") << "drafts" << "" << 0 << "syncing" << QStringList{u"No drafts"_qs};
        QTest::newRow("one draft") << "drafts" << "" << 1 << "idle" << QStringList{u"1 draft"_qs};
        QTest::newRow("two drafts") << "drafts" << "" << 2 << "idle" << QStringList{u"2 drafts"_qs};
        QTest::newRow("drafts while searching") << "drafts" << "x" << 2 << "idle" << QStringList{updated};
    }

    void subtitle()
    {
        QFETCH(QString, selection);
        QFETCH(QString, search);
        QFETCH(int, unread);
        QFETCH(QString, sync);
        QFETCH(QStringList, parts);
        ListFixture fixture(2);
        MailStore &store = fixture.store();
        // For drafts the count makes read drafts in acct-1's Drafts folder; otherwise it makes
        // unread inbox messages in acct-1.
        for (int i = 1; i <= unread; ++i) {
            if (selection == u"drafts") {
                MessageSummary draft = StoreFixtures::message(u"acct-1"_qs, u"Drafts"_qs, std::uint32_t(i), ListFixture::noon - i);
                draft.isDraft = true;
                draft.seen = true;
                store.setMessage(draft);
            } else {
                fixture.add(std::uint32_t(i));
            }
        }
        // acct-1 only has a Drafts folder once it is added here, so the drafts selection has a
        // folder to show.
        if (selection == u"drafts") {
            QHash<QString, QList<Folder>> folders = store.folders();
            folders[u"acct-1"_qs].append(StoreFixtures::folder(u"acct-1"_qs, u"Drafts"_qs, FolderRole::drafts));
            store.setFolders(folders);
        }
        store.setSelection(selection == u"sent" ? MailboxSelection::allSent()
                           : selection == u"drafts" ? MailboxSelection::allDrafts()
                                                    : MailboxSelection::allInboxes());
        // Focusing an account narrows all inboxes to acct-1, so the subtitle shows its address in
        // place of the account count.
        if (selection == u"focused")
            store.focusAccount(u"acct-1"_qs);
        store.setSearchText(search);
        using Phase = SyncStatus::Phase;
        const Phase phase = sync == u"syncing" ? Phase::syncing : sync == u"error" ? Phase::error
                          : sync == u"offline" ? Phase::offline : Phase::idle;
        // acct-1 stays idle and only acct-2's phase changes, so one account's state decides the
        // parts and busy().
        store.syncProgress().setSyncState(
            {{u"acct-1"_qs, {Phase::idle, {}, false}}, {u"acct-2"_qs, {phase, {}, false}}});
        ListCard card(store, fixture.clock());
        QStringList expected = parts;
        // The updated text is taken from the store at the fixture clock's time, so the check does
        // not depend on its wording.
        expected.replaceInStrings(u"<updated>"_qs, store.syncProgress().updatedText(fixture.clock()->now()));
        QCOMPARE(card.subtitleParts(), expected);
        QCOMPARE(card.busy(), sync == u"syncing");
    }

    void editBar()
    {
        ListFixture fixture;
        const QStringList ids = fixture.fill(3);
        MailStore &store = fixture.store();
        store.changeSettings([](AppSettings &settings) { settings.markRead = MarkReadPolicy::never; });
        // The newest two rows are unread and the oldest row is read.
        store.setSeen({ids[2]}, true, false);
        ListCard card(store, fixture.clock());
        card.toggleEditMode();
        QVERIFY(card.editMode());
        QCOMPARE(card.editAllTitle(), u"All"_qs);
        // With not every row selected, the button selects all three and its title turns to None.
        card.selectAllOrNone();
        QCOMPARE(positionsOf(ids, store.selectedIDs()), u"012"_qs);
        QCOMPARE(card.editAllTitle(), u"None"_qs);
        // Two unread and one read: all read; pressed again, all unread.
        card.markSelectionRead();
        for (const QString &id : ids)
            QVERIFY(store.messages()[id].seen);
        // Once all are read, pressing again marks all unread.
        card.markSelectionRead();
        for (const QString &id : ids)
            QVERIFY(!store.messages()[id].seen);
        card.selectAllOrNone();
        QVERIFY(store.selectedIDs().isEmpty());
        // With nothing selected the bulk actions touch nothing, not even the focused message.
        store.open(ids[0]);
        store.setSelectedIDs({});
        // Opening row 0 focused it, yet with an empty selection archive, delete and mark read all
        // leave it in place and unread.
        card.archiveSelection();
        card.deleteSelection();
        card.markSelectionRead();
        QVERIFY(store.messages().contains(ids[0]));
        QVERIFY(!store.messages()[ids[0]].seen);
        // "Done" keeps the selection; the header's switch collapses it to the focused row.
        store.setSelectedIDs({ids[1], ids[2]});
        // Done leaves edit mode but keeps rows 1 and 2 selected.
        card.editDone();
        QVERIFY(!card.editMode());
        QCOMPARE(positionsOf(ids, store.selectedIDs()), u"12"_qs);
        // Turning edit mode on and off with the header's switch collapses the selection to the
        // focused row 0.
        card.toggleEditMode();
        card.toggleEditMode();
        QCOMPARE(positionsOf(ids, store.selectedIDs()), u"0"_qs);
        // Archive takes the selection away and leaves edit mode on.
        card.toggleEditMode();
        // In edit mode, archiving takes row 1 away but does not leave edit mode.
        store.setSelectedIDs({ids[1]});
        card.archiveSelection();
        QVERIFY(!store.messages().contains(ids[1]));
        QVERIFY(card.editMode());
    }

    // The edit bar's label compares counts only: stale ids of the same number read "None".
    void editBarCountsOnly()
    {
        ListFixture fixture;
        fixture.fill(2);
        MailStore &store = fixture.store();
        store.setSelectedIDs({u"gone-1"_qs, u"gone-2"_qs});
        ListCard card(store, fixture.clock());
        // Two stale ids against two rows give equal counts, so the title reads None and pressing
        // it clears the selection.
        QCOMPARE(card.editAllTitle(), u"None"_qs);
        card.selectAllOrNone();
        QVERIFY(store.selectedIDs().isEmpty());
    }

    // Each request reads "account folder#100", 100 being the count asked per folder. A
    // cross-account selection asks the folder of that role in every account; VIPs, starred, labels
    // and scheduled ask nothing.
    void olderMail_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("all inboxes") << "all" << QStringList{u"acct-1 INBOX#100"_qs, u"acct-2 INBOX#100"_qs};
        QTest::newRow("an account inbox") << "inbox" << QStringList{u"acct-2 INBOX#100"_qs};
        QTest::newRow("a folder") << "folder" << QStringList{u"acct-1 Custom/Deep#100"_qs};
        QTest::newRow("all archive") << "archive" << QStringList{u"acct-1 Archive#100"_qs, u"acct-2 Archive#100"_qs};
        QTest::newRow("VIPs") << "vips" << QStringList{};
        QTest::newRow("starred") << "starred" << QStringList{};
        QTest::newRow("a label") << "label" << QStringList{};
        QTest::newRow("scheduled") << "scheduled" << QStringList{};
    }

    void olderMail()
    {
        QFETCH(QString, selection);
        QFETCH(QStringList, requests);
        ListFixture fixture(2);
        MailStore &store = fixture.store();
        // The messages all go to acct-1, yet the requests depend only on the selection.
        const QStringList ids = fixture.fill(3);
        const QHash<QString, MailboxSelection> selections{
            {u"all"_qs, MailboxSelection::allInboxes()},
            {u"inbox"_qs, MailboxSelection::accountInbox(u"acct-2"_qs)},
            {u"folder"_qs, MailboxSelection::folder(u"acct-1"_qs, u"Custom/Deep"_qs)},
            {u"archive"_qs, MailboxSelection::allArchive()},
            {u"vips"_qs, MailboxSelection::vips()},
            {u"starred"_qs, MailboxSelection::starred()},
            {u"label"_qs, MailboxSelection::label(u"label-1"_qs)},
            {u"scheduled"_qs, MailboxSelection::scheduled()}};
        store.setSelection(selections[selection]);
        ListCard card(store, fixture.clock());
        card.loadOlder();
        QStringList made;
        for (const auto &[account, folder] : fixture.olderRequests())
            made.append(account + u' ' + folder);
        // Requests are sorted so that the order in which accounts ask does not matter.
        made.sort();
        QCOMPARE(made, requests);
    }

    // Only the last row coming into view asks, and it asks every time it does.
    void lastRowAsksEveryTime()
    {
        ListFixture fixture;
        fixture.fill(3);
        ListCard card(fixture.store(), fixture.clock());
        // Row 1 is not the last of three rows, so it asks for nothing.
        card.rowShown(1);
        QCOMPARE(fixture.olderRequests().size(), 0);
        // Row 2 is the last; shown twice with row 0 in between, it asks twice.
        card.rowShown(2);
        card.rowShown(0);
        card.rowShown(2);
        QCOMPARE(fixture.olderRequests().size(), 2);
    }

    void sectionsAndSeparators()
    {
        ListFixture fixture;
        MailStore &store = fixture.store();
        // Two today (after 00:00 UTC of the fixture's Wednesday), three yesterday.
        QStringList ids;
        for (int i = 0; i < 5; ++i) {
            // Messages are dated 1, 6, 11, 16 and 21 hours before the clock's 10:00 UTC: 09:00 and
            // 04:00 today, then 23:00, 18:00 and 13:00 the day before.
            MessageSummary message = StoreFixtures::message(u"acct-1"_qs, u"INBOX"_qs, std::uint32_t(i + 1),
                                                            ListFixture::noon - 3600 - i * 5 * 3600.0);
            // Distinct message ids keep each message in a conversation of its own, one row each.
            message.messageID = u"s%1@fixture.example"_qs.arg(i);
            store.setMessage(message);
            ids.append(message.id);
        }
        // The store heads its sections against the wall clock.
        const QString today = daySectionTitle(ListFixture::noon, Timestamp::now(), LocaleCalendar::current());
        ListCard card(store, fixture.clock());
        ListRowModel &rows = *card.rows();
        QCOMPARE(rows.rowCount(), 5);
        auto at = [&](int row, int role) { return rows.data(rows.index(row), role); };
        QStringList sections;
        QString separators;
        for (int i = 0; i < 5; ++i) {
            sections.append(at(i, ListRowModel::SectionRole).toString());
            // "|" marks a row with a line under it and "." one without, so "|.||." means rows 1
            // and 4, the last of each day, have none.
            separators += at(i, ListRowModel::SeparatorRole).toBool() ? u'|' : u'.';
        }
        const QString yesterday = daySectionTitle(ListFixture::noon - 86400, Timestamp::now(), LocaleCalendar::current());
        QCOMPARE(sections, (QStringList{today, today, yesterday, yesterday, yesterday}));
        QCOMPARE(separators, u"|.||."_qs);
        // A selected row drops the line of the row above it, once the store's change reaches the pane.
        store.setSelectedIDs({ids[3]});
        QTRY_VERIFY(at(3, ListRowModel::SelectedRole).toBool());
        // Row 2 loses its line because row 3 below it is selected, while row 3 keeps its own.
        QVERIFY(!at(2, ListRowModel::SeparatorRole).toBool());
        QVERIFY(at(3, ListRowModel::SeparatorRole).toBool());
    }

    // The date texts follow the pane's clock and calendar: past midnight a time becomes "Yesterday" and
    // every row is told its date changed.
    void datesRollOverAtMidnight()
    {
        ListFixture fixture;
        MailStore &store = fixture.store();
        // The Berlin zone with weeks starting on Monday.
        const SearchCalendar berlin{QTimeZone("Europe/Berlin"), Qt::Monday};
        // 23:50 in Berlin on the fixture's Wednesday; the message came at 23:00.
        const double lateEvening = double(QDateTime(QDate(2026, 6, 10), QTime(23, 50), berlin.timeZone).toSecsSinceEpoch());
        auto clock = std::make_shared<ManualClock>(lateEvening);
        MessageSummary message = StoreFixtures::message(u"acct-1"_qs, u"INBOX"_qs, 1, lateEvening - 50 * 60);
        store.setMessage(message);
        ListCard card(store, clock);
        card.setCalendar(LocaleCalendar(berlin, u"de_DE"_qs));
        ListRowModel &rows = *card.rows();
        // A message from earlier the same day shows its time.
        QCOMPARE(rows.data(rows.index(0), ListRowModel::DateRole).toString(), u"23:00"_qs);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        // Eleven minutes after 23:50 is 00:01 of the next day; the card follows its clock, sends
        // dataChanged, and the time turns into "Yesterday".
        clock->advance(11 * 60);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(rows.data(rows.index(0), ListRowModel::DateRole).toString(), u"Yesterday"_qs);
        // A day later the message is two days old and shows its weekday under the en_US calendar.
        card.setCalendar(LocaleCalendar(berlin, u"en_US"_qs));
        clock->advance(86400);
        QCOMPARE(rows.data(rows.index(0), ListRowModel::DateRole).toString(), u"Wednesday"_qs);
    }

    // A sync pass (new mail above, flags changed, one message gone) moves no row that stays: the focused
    // row and the rows around the scroll position keep their identity, and nothing resets the view.
    void syncPassKeepsFocusAndScroll()
    {
        ListFixture fixture;
        const QStringList ids = fixture.fill(200);
        MailStore &store = fixture.store();
        ListCard card(store, fixture.clock());
        ListRowModel &rows = *card.rows();
        store.open(ids[120]);
        // Opening row 120 reaches the model through the event loop, hence the wait.
        QTRY_VERIFY(rows.data(rows.index(120), ListRowModel::SelectedRole).toBool());
        // Persistent indexes follow their rows across inserts and removals, so they show whether a
        // row kept its identity.
        const QPersistentModelIndex focused(rows.index(120));
        const QPersistentModelIndex topOfView(rows.index(100));
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy layouts(&rows, &QAbstractItemModel::layoutChanged);
        QSignalSpy scrolls(&card, &ListCard::scrollTo);

        for (std::uint32_t uid = 201; uid <= 205; ++uid)
            fixture.add(uid);
        store.organiser().setFlagged({ids[10], ids[130]}, true, false);
        store.setSeen({ids[101]}, true, false);
        store.removeMessage(ids[150]);
        // 200 rows plus 5 new ones minus the one removed give 204.
        QTRY_COMPARE(rows.rowCount(), 204);

        QCOMPARE(resets.size(), 0);
        QCOMPARE(layouts.size(), 0);
        QVERIFY(focused.isValid());
        QCOMPARE(focused.data(ListRowModel::IDRole).toString(), ids[120]);
        // Five new rows above push the focused row from 120 to 125.
        QCOMPARE(focused.row(), 125);
        // The row that was at the top of the view still holds the same message, now five rows
        // further down.
        QCOMPARE(topOfView.data(ListRowModel::IDRole).toString(), ids[100]);
        // The flag on old row 130 shows at its new position 135.
        QVERIFY(rows.data(rows.index(135), ListRowModel::FlaggedRole).toBool());
        // The focus did not move, so the view is not asked to scroll.
        QCOMPARE(scrolls.size(), 0);
        // Every shown row holds the store's list item at the same position.
        const QList<ListItem> &items = store.listItems();
        const QList<ListRowData> shown = rows.rows();
        QCOMPARE(shown.size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            QCOMPARE(shown[i].item, items[i]);
    }

    // The pane follows the store's changes to its rows one at a time instead of walking the whole list; after
    // any run of changes its rows, flags included, are those a pane made afresh shows.
    void followedRowsMatchAFreshPane_data()
    {
        QTest::addColumn<bool>("conversations");
        QTest::addColumn<QString>("script");
        // a: new mail among the rows, n: above them, w: two days back; r/u: a message read or unread, f: its
        // flag turned, d: it is gone, j: a reply joins its conversation, o: it is opened; |: the pane brought
        // up to date and compared. No script: 300 steps drawn at random.
        for (const bool conversations : {false, true}) {
            const char *grouping = conversations ? "conversations" : "messages";
            QTest::addRow("%s: read and unread", grouping) << conversations << u"r|u|rr|"_qs;
            QTest::addRow("%s: opened", grouping) << conversations << u"o|o|or|"_qs;
            QTest::addRow("%s: new mail", grouping) << conversations << u"a|n|w|anw|"_qs;
            QTest::addRow("%s: gone", grouping) << conversations << u"d|dd|ad|"_qs;
            QTest::addRow("%s: replies", grouping) << conversations << u"j|jr|dj|"_qs;
            QTest::addRow("%s: a run of everything", grouping) << conversations << u"arnwfdjoudra|"_qs;
            QTest::addRow("%s: random", grouping) << conversations << QString();
        }
    }

    void followedRowsMatchAFreshPane()
    {
        QFETCH(bool, conversations);
        QFETCH(QString, script);
        ListFixture fixture;
        fixture.fill(40);
        MailStore &store = fixture.store();
        store.changeSettings([&](AppSettings &settings) { settings.groupConversations = conversations; });
        ListCard card(store, fixture.clock());
        // A fixed seed makes the random script and every random pick repeat from run to run.
        QRandomGenerator random(43);
        if (script.isEmpty()) {
            // Ten characters including "|" are drawn, so random scripts also compare at random
            // points, and the trailing "|" makes one last comparison.
            for (int i = 0; i < 300; ++i)
                script += u"anwrufdjo|"_qs.at(random.bounded(10));
            script += u'|';
        }
        const auto anyID = [&] {
            // Keys are sorted so the pick depends only on the seed, not on the hash order.
            QStringList ids = store.messages().keys();
            ids.sort();
            return ids[random.bounded(int(ids.size()))];
        };
        // Arrival uids start above 1000, clear of fill's 1–40.
        std::uint32_t uid = 1000;
        const auto arrive = [&](double date, const std::optional<QString> &replyTo = std::nullopt) {
            MessageSummary message = StoreFixtures::message(u"acct-1"_qs, u"INBOX"_qs, ++uid, date);
            message.messageID = u"n%1@fixture.example"_qs.arg(uid);
            message.subject = u"Arrival %1"_qs.arg(uid);
            if (replyTo)
                message.inReplyTo = store.messages().value(*replyTo).messageID;
            store.setMessage(message);
        };
        const double yesterday = ListFixture::noon - 86400;
        for (qsizetype step = 0; step < script.size(); ++step) {
            switch (script[step].toLatin1()) {
            // Yesterday plus 30 seconds plus 0–39 whole minutes falls between fill's messages,
            // which sit at whole minutes after yesterday.
            case 'a': arrive(yesterday + 60.0 * random.bounded(40) + 30); break;
            // An hour before noon plus the uid, newer than every filled row, each arrival a little
            // newer than the last.
            case 'n': arrive(ListFixture::noon - 3600 + uid); break;
            // Two days before yesterday, less up to an hour, puts it below every row in a day
            // section of its own.
            case 'w': arrive(yesterday - 2 * 86400 - random.bounded(3600)); break;
            case 'r': store.setSeen({anyID()}, true, false); break;
            case 'u': store.setSeen({anyID()}, false, false); break;
            case 'f': {
                const QString id = anyID();
                store.organiser().setFlagged({id}, !store.messages().value(id).flagged, false);
                break;
            }
            case 'd': store.removeMessage(anyID()); break;
            // The arrival answers a random message, so with grouping on it joins that
            // conversation.
            case 'j': arrive(ListFixture::noon - 600 + uid, anyID()); break;
            case 'o': store.open(anyID()); break;
            case '|': {
                // refresh brings the followed card up to date before it is compared with a new
                // one; the ids are compared before the whole rows, which pinpoints where a failure
                // first shows.
                card.refresh();
                ListCard fresh(store, fixture.clock());
                const QList<ListRowData> shown = card.rows()->rows();
                const QList<ListRowData> expected = fresh.rows()->rows();
                QCOMPARE(shown.size(), expected.size());
                for (qsizetype i = 0; i < shown.size(); ++i) {
                    QCOMPARE(shown[i].id(), expected[i].id());
                    QVERIFY2(shown[i] == expected[i], qPrintable(u"row %1 after step %2"_qs.arg(i).arg(step)));
                }
                break;
            }
            }
        }
    }

    // New mail above the rows inserts them and tells no other row that it changed.
    void arrivalTouchesNoOtherRow()
    {
        ListFixture fixture;
        fixture.fill(50);
        ListCard card(fixture.store(), fixture.clock());
        ListRowModel &rows = *card.rows();
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        // uid 51 is newer than all 50 rows, so it is inserted at row 0.
        fixture.add(51);
        QTRY_COMPARE(inserted.size(), 1);
        // Argument 1 of rowsInserted is the first inserted row.
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(changed.size(), 0);
    }

    // When the focus moves to another row, the view is asked to bring it into view, animated.
    void focusChangeScrolls()
    {
        ListFixture fixture;
        const QStringList ids = fixture.fill(30);
        MailStore &store = fixture.store();
        ListCard card(store, fixture.clock());
        QSignalSpy scrolls(&card, &ListCard::scrollTo);
        // Opening row 20 moves the focus, so one animated scroll to row 20 is asked for.
        store.open(ids[20]);
        QTRY_COMPARE(scrolls.size(), 1);
        QCOMPARE(scrolls.first().at(0).toInt(), 20);
        QCOMPARE(scrolls.first().at(1).toBool(), true);
        // Clearing the focus asks for no scroll; the wait and processEvents let any queued work
        // run before the count is checked.
        store.setFocusedID(std::nullopt);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(scrolls.size(), 1);
    }

    // A pane made while the warm-up of a load is still queued shows the rows the list begins with at once;
    // once the warm-up is taken over it shows the whole list, those rows first, as a pane made afresh does.
    void firstRowsBeforeTheWarmUp()
    {
        QTemporaryDir root;
        {
            // A first store writes a generated mailbox to disk and is destroyed, so the store
            // below has to load it.
            MailStore seed(root.path());
            GeneratedMailbox::fill(seed, 47, 3'000);
            // Demo mode is off and keepMonths is set high, so the generated mail is not dropped.
            seed.changeSettings([](AppSettings &settings) {
                settings.demoMode = false;
                settings.keepMonths = 1000;
            });
            // saveNow and the persistence flush put everything on disk before the seed store goes
            // away.
            seed.saveNow();
            seed.persistence().flush();
        }
        // While the pool is held the load's warm-up stays queued, as the warmingUp checks below
        // show.
        HeldPool pool;
        MailStore store(root.path());
        store.setSelection(MailboxSelection::allInboxes());
        // The card is built while the warm-up waits, so it can only show the list's first rows.
        ListCard card(store);
        const QList<ListRowData> first = card.rows()->rows();
        QVERIFY2(store.mailLists().warmingUp(), "the pane waited for the warm-up");
        // Exactly firstRows rows are shown, and the content reads as rows, not empty.
        QCOMPARE(first.size(), ListCard::firstRows);
        QCOMPARE(card.content(), u"rows"_qs);
        // The edit bar's title, read with the pane, knows the list is not empty without the whole list.
        QCOMPARE(card.editAllTitle(), u"All"_qs);
        // What the pane was told while the work ran (the selection) is behind it.
        QTest::qWait(50);
        QVERIFY(store.mailLists().warmingUp());
        // Releasing the pool lets the warm-up run; the loop below polls without running the event
        // loop, so the first card cannot hear that it ended.
        pool.release();
        // Over without the event loop having run: the new pane's read takes it over before the store hears
        // it ended, and the first pane must be told all the same.
        while (store.mailLists().warmingUp())
            QThread::msleep(1);
        // The new card's read takes the finished warm-up over and gets the whole list.
        ListCard fresh(store);
        const QList<ListRowData> whole = fresh.rows()->rows();
        QVERIFY(whole.size() > first.size());
        for (qsizetype i = 0; i < first.size(); ++i) {
            QCOMPARE(first[i].id(), whole[i].id());
            // The last row shown closed its section, whatever follows it in the whole list.
            if (i + 1 < first.size())
                QVERIFY2(first[i] == whole[i], qPrintable(u"row %1"_qs.arg(i)));
        }
        // Once the event loop runs, the first card also grows to the whole list, equal row for
        // row.
        QTRY_COMPARE(card.rows()->rowCount(), whole.size());
        QVERIFY(card.rows()->rows() == whole);
    }

    void paneContent()
    {
        ListFixture fixture;
        MailStore &store = fixture.store();
        ListCard card(store, fixture.clock());
        // An empty store shows the empty content and the smart tabs.
        QCOMPARE(card.content(), u"empty"_qs);
        QVERIFY(card.showSmartTabs());
        fixture.fill(2);
        QCOMPARE(card.content(), u"rows"_qs);
        store.setSearchText(u"x"_qs);
        QVERIFY(!card.showSmartTabs());
        // A search of blanks counts as no search, so the smart tabs come back.
        store.setSearchText(u"  "_qs);
        QVERIFY(card.showSmartTabs());
        store.changeSettings([](AppSettings &settings) { settings.smartInbox = false; });
        QVERIFY(!card.showSmartTabs());
        store.setSelection(MailboxSelection::scheduled());
        QCOMPARE(card.content(), u"scheduled"_qs);
        store.setSelection(MailboxSelection::vips());
        QVERIFY(card.showVIPStrip());
        // The filter chip and the menu follow the store; choosing the current filter changes nothing.
        card.chooseFilter(1);
        // chooseFilter takes 1 for unread, while the checked unread entry sits at index 2 of
        // filterMenu.
        QCOMPARE(store.listScope().filter(), ListFilter::unread);
        QCOMPARE(card.filterTitle(), u"Unread"_qs);
        QCOMPARE(card.filterMenu()[2].toMap()[u"checked"_qs].toBool(), true);
        // Menu entry 0 leaves the unread filter in place; entry 1 leaves the title empty.
        card.filterMenuChosen(0);
        QCOMPARE(store.listScope().filter(), ListFilter::unread);
        card.filterMenuChosen(1);
        QCOMPARE(card.filterTitle(), QString());
        const bool grouping = store.settings().groupConversations;
        // The last menu entry turns conversation grouping the other way.
        card.filterMenuChosen(card.filterMenu().size() - 1);
        QCOMPARE(store.settings().groupConversations, !grouping);
        // The search field opens the palette for searching, never in command mode.
        store.windowState().setPaletteStartsWithCommands(true);
        // The palette had been set to open in command mode, so this shows openSearch turns that
        // off.
        card.openSearch();
        QVERIFY(store.showPalette());
        QVERIFY(!store.windowState().paletteStartsWithCommands());
        // searchShown keeps the text as typed, spaces included; once cleared it shows the "Search
        // everything" prompt.
        store.setSearchText(u" invoice "_qs);
        QCOMPARE(card.searchShown(), u" invoice "_qs);
        card.clearSearch();
        QCOMPARE(card.searchShown(), u"Search everything"_qs);
    }
};

// Runs with a core application only, as nothing here paints.
QTEST_GUILESS_MAIN(tst_ListCard)
#include "tst_ListCard.moc"
