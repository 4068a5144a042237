/*
 * Checks DetailToolbarModel against a fresh sample mailbox from CardStore. Each test first sets up
 * focus, selection or message fields through the store. It then reads the model's flags, help
 * texts and menu rows, or drives its toggles and choose() and reads back what changed in the
 * store. Menus are compared by their titles, with each divider turned into a dash so a whole menu
 * fits in one QStringList. Every test that calls choose() first fetches rows() for the same menu.
 */
#include "CardFixture.h"
#include "DetailToolbarModel.h"
#include "ManualClock.h"
#include "Reminder.h"
#include "SnoozeMenu.h"

#include <QtTest>

// The toolbar's decisions on the sample mailbox: what each control shows and whether it is enabled
// for what is focused and selected, what its clicks do to the store, and the rows of its menus.
class tst_DetailToolbar : public QObject {
    Q_OBJECT

    std::unique_ptr<CardStore> m_card;
    // Built on the store and passed to the toolbar's constructor by reference, so init creates it
    // before m_toolbar and cleanup resets it after.
    std::unique_ptr<Reminder> m_reminder;
    // The model under test. It is recreated in init, so no menu, prompt or picker state carries
    // over from one test function to the next.
    std::unique_ptr<DetailToolbarModel> m_toolbar;

    // Shorthand for the fixture's MailStore. Every action and every assertion in these tests goes
    // through it.
    MailStore &store() { return m_card->store(); }
    // Scans messages() in their iteration order and returns the first one whose folder role
    // matches. Tests only ask for roles the sample mailbox is expected to contain.
    MessageSummary inRole(FolderRole role) const
    {
        for (const MessageSummary &message : m_card->store().messages()) {
            if (m_card->store().role(message) == role)
                return message;
        }
        // Aborts the whole run instead of returning. A fixture without such a message then fails
        // loudly, rather than handing a default summary to the test.
        qFatal("no sample message in that role");
    }
    // Focuses the message alone, read or unread as asked.
    void focus(const MessageSummary &message, bool seen = true)
    {
        // Opening the message makes it the focused one. The seen flag is set only afterwards, so
        // the requested read state is what remains, whatever open() itself changed.
        store().open(message.id);
        m_card->setSeen(message.id, seen);
    }
    // Divider rows become an em dash; every other kind, headers included, keeps its title.
    // Expected menus can then list their separators inline.
    static QStringList titles(const QList<DropItem> &rows)
    {
        QStringList out;
        for (const DropItem &row : rows)
            out << (row.kind == DropItem::Kind::divider ? u"—"_qs : row.title);
        return out;
    }

private slots:
    void init()
    {
        // Store first, then the reminder over it, then the toolbar over both. Each of them takes
        // the one before it in its constructor.
        m_card = std::make_unique<CardStore>();
        m_reminder = std::make_unique<Reminder>(store());
        m_toolbar = std::make_unique<DetailToolbarModel>(store(), *m_reminder);
    }
    void cleanup()
    {
        // Torn down in reverse order of creation, so nothing is destroyed while an object built on
        // it still exists.
        m_toolbar.reset();
        m_reminder.reset();
        m_card.reset();
    }

    // Each row names a setup that looks() builds. It then gives the expected target, focus and
    // draft flags, the spam button help, the read button icon and help, and the More menu titles.
    // With nothing focused or selected the read controls still show the "Mark as Unread" form.
    void looks_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("hasTarget");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<QString>("spamHelp");
        QTest::addColumn<QString>("readIcon");
        QTest::addColumn<QString>("readHelp");
        QTest::addColumn<QStringList>("more");
        const QString toSpam = u"Move to Spam (Ctrl+Shift+J)"_qs;
        const QString unread = u"Mark as Unread (Ctrl+Shift+U)"_qs;
        // Eight rows, with the divider at index 3. looks() relies on this layout: Summarize is
        // index 2 and Remind Me is index 7.
        const QStringList plainMore{u"Move to Spam"_qs, u"Mark as Unread"_qs, u"Summarize"_qs, u"—"_qs, u"Move To"_qs, u"Label"_qs, u"Snooze"_qs, u"Remind Me"_qs};
        QTest::newRow("nothing focused or selected") << u"none"_qs << false << false << false << toSpam << u"mail-01"_qs
                                                     << unread << plainMore;
        QTest::newRow("selected, none focused") << u"selected"_qs << true << false << false << toSpam << u"mail-01"_qs
                                                << unread << plainMore;
        QTest::newRow("read message") << u"read"_qs << true << true << false << toSpam << u"mail-01"_qs << unread
                                      << plainMore;
        // This is the only row where the read control flips: it shows the mail-open-01 icon and
        // "Mark as Read" in both the help text and the menu.
        QTest::newRow("unread message") << u"unread"_qs << true << true << false << toSpam << u"mail-open-01"_qs
                                        << u"Mark as Read (Ctrl+Shift+U)"_qs
                                        << QStringList{u"Move to Spam"_qs, u"Mark as Read"_qs, u"Summarize"_qs, u"—"_qs,
                                                       u"Move To"_qs, u"Label"_qs, u"Snooze"_qs, u"Remind Me"_qs};
        // In the Spam role both the spam help and the first More row read "Not Spam". Unlike the
        // other help texts, it carries no shortcut.
        QTest::newRow("in a Spam folder") << u"spam"_qs << true << true << false << u"Not Spam"_qs << u"mail-01"_qs
                                          << unread
                                          << QStringList{u"Not Spam"_qs, u"Mark as Unread"_qs, u"Summarize"_qs, u"—"_qs,
                                                         u"Move To"_qs, u"Label"_qs, u"Snooze"_qs, u"Remind Me"_qs};
        QTest::newRow("draft") << u"draft"_qs << true << true << true << toSpam << u"mail-01"_qs << unread << plainMore;
        // isDraft is cleared but the message stays in the Drafts role, and draft is still expected
        // true. So the toolbar must count the folder role as well as the flag.
        QTest::newRow("in Drafts without the draft flag") << u"draftFolder"_qs << true << true << true << toSpam
                                                          << u"mail-01"_qs << unread << plainMore;
    }
    void looks()
    {
        QFETCH(QString, state);
        QFETCH(bool, hasTarget);
        QFETCH(bool, focused);
        QFETCH(bool, draft);
        QFETCH(QString, spamHelp);
        QFETCH(QString, readIcon);
        QFETCH(QString, readHelp);
        QFETCH(QStringList, more);
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        if (state == u"none") {
            store().setFocusedID(std::nullopt);
            store().setSelectedIDs({});
        } else if (state == u"selected") {
            store().setFocusedID(std::nullopt);
            store().setSelectedIDs({dinner.id});
        } else if (state == u"spam") {
            focus(inRole(FolderRole::spam));
        } else if (state == u"draft") {
            focus(inRole(FolderRole::drafts));
        } else if (state == u"draftFolder") {
            // The stored copy is changed before focusing, so the message that gets opened is the
            // one without the draft flag.
            MessageSummary message = inRole(FolderRole::drafts);
            message.isDraft = false;
            store().setMessage(message);
            focus(message);
        } else {
            // The read and unread rows both use Dinner. Only the "read" state passes seen = true.
            focus(dinner, state == u"read");
        }
        QCOMPARE(m_toolbar->hasTarget(), hasTarget);
        QCOMPARE(m_toolbar->focused(), focused);
        QCOMPARE(m_toolbar->draft(), draft);
        QCOMPARE(m_toolbar->spamHelp(), spamHelp);
        QCOMPARE(m_toolbar->readIcon(), readIcon);
        QCOMPARE(m_toolbar->readHelp(), readHelp);
        const QList<DropItem> rows = m_toolbar->moreItems();
        QCOMPARE(titles(rows), more);
        // Summarize and Remind Me need a focused message; the rest of the menu only a target.
        QCOMPARE(rows.at(2).enabled, focused);
        QCOMPARE(rows.at(7).enabled, focused);
        // Index 3 is the divider, so it is left out of the enabled check.
        QVERIFY(rows.at(0).enabled && rows.at(1).enabled && rows.at(4).enabled && rows.at(5).enabled
                && rows.at(6).enabled);
    }

    // One toolbar object toggles twice. The toast's opening words show the direction each time:
    // the Spam-role message moves to Inbox, then Dinner moves to Spam. So the direction follows
    // whichever message is focused at the moment of the click.
    void spamToggleFollowsTheFocusedMessage()
    {
        const MessageSummary spam = inRole(FolderRole::spam);
        focus(spam);
        m_toolbar->toggleSpam();
        QVERIFY(store().toast());
        QVERIFY2(store().toast()->message.startsWith(u"Moved to Inbox"_qs), qPrintable(store().toast()->message));
        focus(m_card->message(u"Dinner"_qs));
        m_toolbar->toggleSpam();
        QVERIFY2(store().toast()->message.startsWith(u"Moved to Spam"_qs), qPrintable(store().toast()->message));
    }

    // One unread target makes the click mark all read; all read makes it mark all unread.
    void readToggleActsOnTheSelection()
    {
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        const MessageSummary issue = m_card->message(u"Issue 114"_qs);
        // Dinner is focused and read, Issue 114 is unread, and both are selected. One unread
        // target is enough to make the first click mark both read.
        focus(dinner, true);
        m_card->setSeen(issue.id, false);
        store().setSelectedIDs({dinner.id, issue.id});
        m_toolbar->toggleRead();
        QVERIFY(store().messages().value(dinner.id).seen && store().messages().value(issue.id).seen);
        // Now both targets are read, so the second click marks them both unread.
        m_toolbar->toggleRead();
        QVERIFY(!store().messages().value(dinner.id).seen && !store().messages().value(issue.id).seen);
    }

    // A summary open for another message closes; it does not move to the focused one.
    void summaryToggle()
    {
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        focus(dinner);
        // The summary is open for an id that is not the focused message, yet summaryOpen() already
        // reports true.
        store().windowState().setShowSummaryFor(u"another-message"_qs);
        QVERIFY(m_toolbar->summaryOpen());
        m_toolbar->toggleSummary();
        QCOMPARE(store().windowState().showSummaryFor(), std::nullopt);
        // With no summary open, the toggle opens one for the focused message, Dinner.
        m_toolbar->toggleSummary();
        QCOMPARE(store().windowState().showSummaryFor(), dinner.id);
    }

    // Label rows follow the stored labels with their colours, checked for the focused message's own;
    // choosing one toggles it on the targets. The rows are built anew at every opening.
    void labelMenu()
    {
        MessageSummary dinner = m_card->message(u"Dinner"_qs);
        // Gives Dinner the Clients label before focusing, so its checked row can be predicted as
        // index 1.
        dinner.labelIDs = {u"label-clients"_qs};
        store().setMessage(dinner);
        focus(dinner);
        QList<DropItem> rows = m_toolbar->labelItems();
        QCOMPARE(titles(rows), (QStringList{u"Work"_qs, u"Clients"_qs, u"Receipts"_qs, u"—"_qs, u"New Label…"_qs}));
        QCOMPARE(rows.at(4).glyph->name, u"plus-sign"_qs);
        QCOMPARE(rows.at(0).glyph->swatch, QColor(0x0A, 0x84, 0xFF));
        QCOMPARE((QList<bool>{rows.at(0).checked, rows.at(1).checked, rows.at(2).checked}), (QList<bool>{false, true, false}));
        // The same label menu as a QVariantList for the script side. It is taken before choosing;
        // the check after choose() confirms it held all five rows.
        const QVariantList script = m_toolbar->rows(u"label"_qs);
        // Path {0} is Work. Work was unchecked, so choosing it adds label-work to the target. The
        // freshly built rows then show Work as checked.
        QVERIFY(m_toolbar->choose(u"label"_qs, {0}));
        QVERIFY(store().messages().value(dinner.id).labelIDs.contains(u"label-work"_qs));
        QVERIFY(m_toolbar->labelItems().at(0).checked);
        QCOMPARE(script.size(), 5);
        // Nothing focused: no row is checked.
        store().setFocusedID(std::nullopt);
        rows = m_toolbar->labelItems();
        QVERIFY(std::none_of(rows.cbegin(), rows.cend(), [](const DropItem &row) { return row.checked; }));
    }

    void remindMenu()
    {
        focus(m_card->message(u"Dinner"_qs));
        QCOMPARE(titles(m_toolbar->remindItems()), (QStringList{u"In 1 Hour"_qs, u"This Evening"_qs, u"Tomorrow"_qs,
                                                                u"Next Week"_qs, u"—"_qs, u"Add to Reminders App…"_qs}));
        m_toolbar->rows(u"more"_qs);
        // The More menu's Remind Me submenu, "In 1 Hour".
        QVERIFY(m_toolbar->choose(u"more"_qs, {7, 0}));
        // A single pending reminder after the choice, and the newest activity entry is of the
        // scheduled kind.
        QCOMPARE(m_reminder->pending(), 1);
        QCOMPARE(store().activity().first().kind, ActivityItem::Kind::scheduled);
        // Index 3 in More is the divider, so choosing it is refused and returns false.
        QVERIFY(!m_toolbar->choose(u"more"_qs, {3}));
    }

    // "New Label…" asks for a name for the selection, not only the focused message.
    void newLabelAsksForTheTargets()
    {
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        const MessageSummary issue = m_card->message(u"Issue 114"_qs);
        focus(dinner);
        // The selection holds both messages while only Dinner is focused.
        store().setSelectedIDs({dinner.id, issue.id});
        m_toolbar->rows(u"label"_qs);
        // Row 4 of the label menu is "New Label…". Choosing it opens the name prompt instead of
        // toggling a label.
        QVERIFY(m_toolbar->choose(u"label"_qs, {4}));
        QVERIFY(m_toolbar->labelPrompt()->isOpen());
        // Adding the name creates a label, which becomes the last entry of labels(). It is also
        // applied to every selected message.
        m_toolbar->labelPrompt()->add(u"Travel"_qs);
        const QString travel = store().labels().last().id;
        QCOMPARE(store().labels().last().name, u"Travel"_qs);
        QVERIFY(store().messages().value(dinner.id).labelIDs.contains(travel));
        QVERIFY(store().messages().value(issue.id).labelIDs.contains(travel));
    }

    // The move menu is the move destinations of the action targets; the snooze menu the presets, a
    // divider and "Choose a Time…".
    void moveAndSnoozeMenus()
    {
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        focus(dinner);
        const QList<DropItem> move = m_toolbar->moveItems();
        QVERIFY(!move.isEmpty());
        // The move menu starts with a header row, not with a destination.
        QCOMPARE(move.first().kind, DropItem::Kind::header);
        const QList<DropItem> snooze = m_toolbar->snoozeItems();
        // At least four rows. The last two are the divider and "Choose a Time…", which leaves at
        // least two presets.
        QVERIFY(snooze.size() >= 4);
        QCOMPARE(snooze.at(snooze.size() - 2).kind, DropItem::Kind::divider);
        QCOMPARE(snooze.last().title, u"Choose a Time…"_qs);
        QCOMPARE(snooze.last().glyph->name, u"calendar-03"_qs);
        // The first preset is computed the same way the test does it: SnoozeMenu::choices over the
        // store's clock, the current calendar and the settings.
        QCOMPARE(snooze.first().title, SnoozeMenu::choices(store().clock().now(), SearchCalendar::current(),
                                                           store().settings()).first().title);

        m_toolbar->rows(u"snooze"_qs);
        // Choosing preset 0 snoozes the focused Dinner message.
        QVERIFY(m_toolbar->choose(u"snooze"_qs, {0}));
        QVERIFY(store().messages().value(dinner.id).snoozedUntil.has_value());
    }

    // The picker opens three hours ahead; a time before its opening, or no time at all, is refused and
    // leaves the alert open; Cancel changes nothing; the stepper never goes below the opening.
    void snoozePicker()
    {
        // The clock is fixed at 10:00:30. The extra seconds put the opening part-way into its
        // minute.
        const QDateTime opened(QDate(2026, 12, 14), QTime(10, 0, 30));
        // The store's clock is replaced before anything in the test reads the time.
        store().setClock(std::make_shared<ManualClock>(double(opened.toSecsSinceEpoch())));
        const MessageSummary dinner = m_card->message(u"Dinner"_qs);
        focus(dinner);
        SnoozePicker &picker = *m_toolbar->snoozePicker();
        m_toolbar->rows(u"snooze"_qs);
        // The last row of the snooze menu is "Choose a Time…". Choosing it opens the picker.
        const int last = int(m_toolbar->snoozeItems().size()) - 1;
        QVERIFY(m_toolbar->choose(u"snooze"_qs, {last}));
        QVERIFY(picker.isOpen());
        // 10800 seconds is three hours: 10:00:30 becomes 13:00:30, which the picker shows as
        // "2026-12-14 13:00".
        QCOMPARE(picker.text(), opened.addSecs(10800).toString(u"yyyy-MM-dd HH:mm"_qs));

        // Each refused text must fail valid(), make confirm() return false and leave the picker
        // open. "2026-02-30" is a day that does not exist.
        const struct {
            const char *name;
            QString text;
        } refused[] = {{"an hour before", opened.addSecs(-3600).toString(u"yyyy-MM-dd HH:mm"_qs)},
                       {"yesterday", opened.addDays(-1).toString(u"yyyy-MM-dd HH:mm"_qs)},
                       {"no date", u"tomorrow"_qs},
                       {"empty", QString()},
                       {"no such day", u"2026-02-30 10:00"_qs}};
        for (const auto &row : refused) {
            picker.setText(row.text);
            QVERIFY2(!picker.valid(), row.name);
            QVERIFY2(!picker.confirm(), row.name);
            QVERIFY2(picker.isOpen(), row.name);
        }
        QVERIFY(!store().messages().value(dinner.id).snoozedUntil);

        // The opening's own minute is still allowed and snoozes until the opening itself at the earliest.
        picker.setText(u"2026-12-14 10:10"_qs);
        // Stepping 15 minutes back from 10:10 would reach 09:55. The stepper stops at 10:00, the
        // minute that contains the 10:00:30 opening.
        picker.step(-15);
        QCOMPARE(picker.text(), u"2026-12-14 10:00"_qs);
        QVERIFY(picker.valid());

        // Cancel closes the picker without snoozing. A confirm() after that returns false.
        picker.cancel();
        QVERIFY(!picker.isOpen());
        QVERIFY(!store().messages().value(dinner.id).snoozedUntil);
        QVERIFY(!picker.confirm());

        // ask() reopens the picker for a new entry.
        picker.ask();
        const QDateTime wanted = opened.addDays(2);
        picker.setText(wanted.toString(u"yyyy-MM-dd HH:mm"_qs));
        QVERIFY(picker.confirm());
        QVERIFY(!picker.isOpen());
        const std::optional<double> until = store().messages().value(dinner.id).snoozedUntil;
        QVERIFY(until);
        // The expected time is the entered text parsed back at minute precision. The 30 seconds of
        // the opening are dropped, so snoozedUntil is the start of the entered minute.
        QCOMPARE(qint64(*until), QDateTime::fromString(wanted.toString(u"yyyy-MM-dd HH:mm"_qs), u"yyyy-MM-dd HH:mm"_qs)
                                     .toSecsSinceEpoch());
    }
};

QTEST_MAIN(tst_DetailToolbar)
#include "tst_DetailToolbar.moc"
