/*
 * Tests Navigation without a store. Nav gives the part its settings and table, plus callbacks that
 * record each field change in told and each side step in log, in order: mailbox change, mail view,
 * tab, moved, cleared, gained, read, body and met. Tests list rows, set focus and selection
 * through start (which then clears the records), act once, and compare the focus, selection, told
 * fields and log with the expected ones. The read callback marks the message seen in the table, so
 * later checks see its read state.
 */
#include "Navigation.h"

#include <QtTest>

#include <memory>

using Field = Navigation::Field;

// Registered so these types can serve as QTest data columns.
Q_DECLARE_METATYPE(MailboxSelection)
Q_DECLARE_METATYPE(MarkReadPolicy)
Q_DECLARE_METATYPE(Navigation::Field)

// Navigation without a store: when a change of mailbox keeps the focus, the steps that follow a focus
// change, opening under each read-state policy, stepping through the list, revealing a message from
// outside, the focus once rows leave, the action targets and when a search counts as active.
class tst_Navigation : public QObject {
    Q_OBJECT

private slots:
    void mailboxChangeKeepsFocusOnlyWhileListed_data();
    void mailboxChangeKeepsFocusOnlyWhileListed();
    void focusChangeSteps_data();
    void focusChangeSteps();
    void openMarksReadByPolicy_data();
    void openMarksReadByPolicy();
    void delayedMarkNeedsTheFocusToStay();
    void moveFocus_data();
    void moveFocus();
    void movingMarksByPolicy_data();
    void movingMarksByPolicy();
    void reveal_data();
    void reveal();
    void nextFocusAfterRemoving_data();
    void nextFocusAfterRemoving();
    void focusAfterMove_data();
    void focusAfterMove();
    void actionTargets_data();
    void actionTargets();
    void searchActive_data();
    void searchActive();
};

namespace {

// One message of account "a", unread, in `folder`, from an address written in mixed case.
MessageSummary mail(const QString &id, const QString &folder = u"INBOX"_qs)
{
    MessageSummary message;
    message.id = id;
    message.accountID = u"a"_qs;
    message.folderRawPath = folder;
    message.messageID = id + u"@x.example"_qs;
    message.from.email = u"Sender@X.example"_qs;
    return message;
}

// The part over a table, a list and a mailbox of its own, writing down what it tells and asks in order.
struct Nav {
    AppSettings settings;
    MessageTable messages;
    QList<ListItem> rows;
    // The ids of the messages the mailbox now shown lists.
    QSet<QString> shown;
    // Only INBOX and Archive have a role; every other path counts as other.
    QHash<QString, FolderRole> roles{{u"INBOX"_qs, FolderRole::inbox}, {u"Archive"_qs, FolderRole::archive}};
    QStringList log;
    QList<Field> told;
    // The callbacks follow Navigation's callback order: field told, rows, shown check, the threads
    // of shown ids, folder role, then the logging steps.
    Navigation part{{settings, messages},
                    {[this](Field field) { told.append(field); },
                     [this]() -> const QList<ListItem> & { return rows; },
                     [this](const MessageSummary &message) { return shown.contains(message.id); },
                     [this](const QSet<QString> &ids) {
                         // Only ids that the mailbox shows and the table holds contribute their
                         // conversation. This is why the unshown reply b3 hits nothing.
                         QSet<QString> threads;
                         for (const QString &id : ids) {
                             if (shown.contains(id) && messages.contains(id))
                                 threads.insert(messages.value(id).threadKey());
                         }
                         return threads;
                     },
                     [this](const MessageSummary &message) {
                         return roles.value(message.folderRawPath, FolderRole::other);
                     },
                     [this](MailboxSelection::Case) { log.append(u"mailbox"_qs); },
                     [this] { log.append(u"mail"_qs); },
                     [this](InboxCategory tab) { log.append(u"tab "_qs + QString::number(int(tab))); },
                     [this] { log.append(u"moved"_qs); },
                     [this] { log.append(u"cleared"_qs); },
                     [this] { log.append(u"gained"_qs); },
                     [this](const QString &id) {
                         log.append(u"read "_qs + id);
                         // Marks the message seen in the table, so a later read of its state sees
                         // the mark.
                         messages.edit(id)->seen = true;
                     },
                     [this](const QString &id) { log.append(u"body "_qs + id); },
                     [this](const QString &address) { log.append(u"met "_qs + address); }}};

    // Stores the messages, each listed in its own row in the order given and shown by the mailbox.
    void list(const QList<MessageSummary> &listed)
    {
        // Each message goes into the table, the rows and the shown set, so every listed id counts
        // as shown.
        for (const MessageSummary &message : listed) {
            messages.insert(message.id, message);
            rows.append(ListItem{message});
            shown.insert(message.id);
        }
    }
    void list(const QStringList &ids)
    {
        for (const QString &id : ids)
            list(QList<MessageSummary>{mail(id)});
    }
    // Focus and selection as given, then nothing written down yet.
    void start(const std::optional<QString> &focused, const QSet<QString> &selected = {})
    {
        // The setters log and tell their own steps; those records are cleared right after, so each
        // test sees only what its action caused.
        part.setFocusedID(focused);
        part.setSelectedIDs(selected);
        log.clear();
        told.clear();
    }
    // Filters on "read " with a space, so "cleared" does not match.
    QStringList reads() const { return log.filter(u"read "_qs); }
};

// An empty string stands for no focus or no next id.
std::optional<QString> id(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

void tst_Navigation::mailboxChangeKeepsFocusOnlyWhileListed_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<MailboxSelection>("next");
    QTest::addColumn<QString>("focusedAfter");
    QTest::addColumn<QSet<QString>>("selectedAfter");
    QTest::addColumn<QList<Field>>("told");
    QTest::addColumn<QStringList>("log");
    const QStringList bothRows{u"a"_qs, u"b"_qs};
    const MailboxSelection starred = MailboxSelection::starred();
    // Still listed: only the selection is told. Gone: focus and selection are cleared too, which
    // logs moved and cleared. No focus: only the selection is cleared. Because reselecting
    // allInboxes does nothing, the part must start on allInboxes.
    QTest::newRow("focused row still listed: focus and selection stay")
        << u"b"_qs << bothRows << starred << u"b"_qs << QSet<QString>{u"b"_qs} << QList<Field>{Field::selection}
        << QStringList{u"mailbox"_qs};
    QTest::newRow("focused row gone: nothing focused, nothing selected")
        << u"b"_qs << QStringList{u"a"_qs} << starred << QString() << QSet<QString>()
        << QList<Field>{Field::selection, Field::focusedID, Field::selectedIDs}
        << QStringList{u"mailbox"_qs, u"moved"_qs, u"cleared"_qs};
    QTest::newRow("nothing focused: the selection goes")
        << QString() << bothRows << starred << QString() << QSet<QString>()
        << QList<Field>{Field::selection, Field::selectedIDs} << QStringList{u"mailbox"_qs, u"cleared"_qs};
    QTest::newRow("the same mailbox again: nothing happens, even with the focus unlisted")
        << u"b"_qs << QStringList{u"a"_qs} << MailboxSelection::allInboxes() << u"b"_qs
        << QSet<QString>{u"b"_qs} << QList<Field>() << QStringList();
}

void tst_Navigation::mailboxChangeKeepsFocusOnlyWhileListed()
{
    QFETCH(QString, focused);
    QFETCH(QStringList, rows);
    QFETCH(MailboxSelection, next);
    QFETCH(QString, focusedAfter);
    QFETCH(QSet<QString>, selectedAfter);
    QFETCH(QList<Field>, told);
    QFETCH(QStringList, log);
    Nav nav;
    nav.list(rows);
    // With nothing focused, "a" is selected so that there is a selection to lose.
    nav.start(id(focused), focused.isEmpty() ? QSet<QString>{u"a"_qs} : QSet<QString>{focused});

    nav.part.setSelection(next);
    QCOMPARE(nav.part.selection(), next);
    QCOMPARE(nav.part.focusedID(), id(focusedAfter));
    QCOMPARE(nav.part.selectedIDs(), selectedAfter);
    QCOMPARE(nav.told, told);
    QCOMPARE(nav.log, log);
}

void tst_Navigation::focusChangeSteps_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("told");
    // Assigning no focus when none was set is not told, but the wide reader still logs cleared.
    QTest::newRow("to a message") << QString() << u"a"_qs << QStringList{u"moved"_qs, u"gained"_qs} << true;
    QTest::newRow("to another message") << u"a"_qs << u"b"_qs << QStringList{u"moved"_qs, u"gained"_qs} << true;
    QTest::newRow("the same message again: nothing") << u"a"_qs << u"a"_qs << QStringList() << false;
    QTest::newRow("away from every message") << u"a"_qs << QString() << QStringList{u"moved"_qs, u"cleared"_qs}
                                             << true;
    // The wide reader closes on every assignment of no focus, as before the change of focus was told.
    QTest::newRow("none again: only the wide reader closes") << QString() << QString()
                                                             << QStringList{u"cleared"_qs} << false;
}

void tst_Navigation::focusChangeSteps()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, log);
    QFETCH(bool, told);
    Nav nav;
    nav.start(id(from));
    nav.part.setFocusedID(id(to));
    QCOMPARE(nav.part.focusedID(), id(to));
    QCOMPARE(nav.log, log);
    QCOMPARE(nav.told, told ? QList<Field>{Field::focusedID} : QList<Field>());
}

void tst_Navigation::openMarksReadByPolicy_data()
{
    QTest::addColumn<MarkReadPolicy>("policy");
    QTest::addColumn<bool>("seen");
    QTest::addColumn<bool>("readAtOnce");
    // Only an immediate policy marks at once, and only an unread message.
    QTest::newRow("at once, unread") << MarkReadPolicy::immediately << false << true;
    QTest::newRow("at once, already read: no second mark") << MarkReadPolicy::immediately << true << false;
    QTest::newRow("after a delay: not at once") << MarkReadPolicy::afterDelay << false << false;
    QTest::newRow("on leaving: not when opened") << MarkReadPolicy::onLeave << false << false;
    QTest::newRow("never") << MarkReadPolicy::never << false << false;
}

void tst_Navigation::openMarksReadByPolicy()
{
    QFETCH(MarkReadPolicy, policy);
    QFETCH(bool, seen);
    QFETCH(bool, readAtOnce);
    Nav nav;
    nav.settings.markRead = policy;
    MessageSummary message = mail(u"b"_qs);
    message.seen = seen;
    nav.list({mail(u"a"_qs), message});
    // a is focused and selected, so opening b moves both.
    nav.start(u"a"_qs, {u"a"_qs});

    nav.part.open(u"b"_qs);
    QCOMPARE(nav.part.focusedID(), std::optional<QString>(u"b"_qs));
    QCOMPARE(nav.part.selectedIDs(), QSet<QString>{u"b"_qs});
    QStringList expected{u"moved"_qs, u"gained"_qs};
    if (readAtOnce)
        expected.append(u"read b"_qs);
    // The order is moved, gained, then the read mark if due, then the body request, then the
    // sender met in lower case.
    expected << u"body b"_qs << u"met sender@x.example"_qs;
    QCOMPARE(nav.log, expected);

    // A message the table does not hold is focused and selected, and nothing else is asked for it.
    nav.log.clear();
    nav.part.open(u"gone"_qs);
    QCOMPARE(nav.part.focusedID(), std::optional<QString>(u"gone"_qs));
    QCOMPARE(nav.part.selectedIDs(), QSet<QString>{u"gone"_qs});
    QCOMPARE(nav.log, (QStringList{u"moved"_qs, u"gained"_qs}));
}

void tst_Navigation::delayedMarkNeedsTheFocusToStay()
{
    Nav nav;
    nav.settings.markRead = MarkReadPolicy::afterDelay;
    nav.list(QStringList{u"a"_qs, u"b"_qs});
    // A part gone before its delay ends marks nothing (and touches nothing of itself).
    auto gone = std::make_unique<Nav>();
    gone->settings.markRead = MarkReadPolicy::afterDelay;
    gone->list(QStringList{u"a"_qs});
    gone->part.open(u"a"_qs);
    gone.reset();

    nav.part.open(u"a"_qs);
    // Both delays are armed. a's fires while b is focused, so it marks nothing.
    nav.part.open(u"b"_qs);
    QVERIFY(nav.reads().isEmpty());
    // The marks fire in the order armed: once b's came, a's had come while b was focused.
    QTRY_VERIFY_WITH_TIMEOUT(!nav.reads().isEmpty(), 60'000);
    QCOMPARE(nav.reads(), QStringList{u"read b"_qs});
    QVERIFY(!nav.messages.value(u"a"_qs).seen);
}

void tst_Navigation::moveFocus_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("focusedAfter");
    const QStringList abc{u"a"_qs, u"b"_qs, u"c"_qs};
    // With no focus, or a focus that is not in the list, any step down lands on the first row and
    // any step up on the last. A focused row moves by the step and stops at either end without
    // wrapping. An empty list leaves the focus as it was.
    QTest::newRow("nothing focused, down: the first row") << abc << QString() << 1 << u"a"_qs;
    QTest::newRow("nothing focused, up: the last row") << abc << QString() << -1 << u"c"_qs;
    QTest::newRow("nothing focused, far down: the last row") << abc << QString() << 5 << u"c"_qs;
    QTest::newRow("nothing focused, far up: the first row") << abc << QString() << -5 << u"a"_qs;
    QTest::newRow("down one") << abc << u"b"_qs << 1 << u"c"_qs;
    QTest::newRow("up one") << abc << u"b"_qs << -1 << u"a"_qs;
    QTest::newRow("up from the first row: no wrap-around") << abc << u"a"_qs << -1 << u"a"_qs;
    QTest::newRow("down from the last row: no wrap-around") << abc << u"c"_qs << 1 << u"c"_qs;
    QTest::newRow("focus not in the list, down: the first row") << abc << u"x"_qs << 1 << u"a"_qs;
    QTest::newRow("focus not in the list, up: the last row") << abc << u"x"_qs << -1 << u"c"_qs;
    QTest::newRow("an empty list: the focus stays") << QStringList() << u"x"_qs << 1 << u"x"_qs;
}

void tst_Navigation::moveFocus()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, focused);
    QFETCH(int, delta);
    QFETCH(QString, focusedAfter);
    Nav nav;
    nav.list(rows);
    nav.start(id(focused));
    nav.part.moveFocus(delta);
    QCOMPARE(nav.part.focusedID(), id(focusedAfter));
    // The selection follows the focus only when the focus actually changed.
    if (focusedAfter != focused)
        QCOMPARE(nav.part.selectedIDs(), QSet<QString>{focusedAfter});
}

void tst_Navigation::movingMarksByPolicy_data()
{
    QTest::addColumn<MarkReadPolicy>("policy");
    QTest::addColumn<QStringList>("reads");
    // onLeave marks a, the message left behind; immediately marks b, the one opened.
    QTest::newRow("on leaving: the message left behind, not the one opened")
        << MarkReadPolicy::onLeave << QStringList{u"read a"_qs};
    QTest::newRow("at once: the message opened") << MarkReadPolicy::immediately << QStringList{u"read b"_qs};
    QTest::newRow("after a delay: nothing yet") << MarkReadPolicy::afterDelay << QStringList();
    QTest::newRow("never") << MarkReadPolicy::never << QStringList();
}

void tst_Navigation::movingMarksByPolicy()
{
    QFETCH(MarkReadPolicy, policy);
    QFETCH(QStringList, reads);
    Nav nav;
    nav.settings.markRead = policy;
    nav.list(QStringList{u"a"_qs, u"b"_qs});
    nav.start(u"a"_qs);
    nav.part.moveFocus(1);
    QCOMPARE(nav.reads(), reads);
    QCOMPARE(nav.part.focusedID(), std::optional<QString>(u"b"_qs));

    // On the last row, moving on marks it when it is left behind, and opens it again.
    if (policy == MarkReadPolicy::onLeave) {
        // Stepping past the last row keeps b focused, but leaving and reopening it still marks it.
        nav.part.moveFocus(1);
        QCOMPARE(nav.reads(), (QStringList{u"read a"_qs, u"read b"_qs}));
        QCOMPARE(nav.part.focusedID(), std::optional<QString>(u"b"_qs));
    }
}

void tst_Navigation::reveal_data()
{
    QTest::addColumn<MailboxSelection>("current");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("found");
    QTest::addColumn<MailboxSelection>("selectionAfter");
    QTest::addColumn<QStringList>("steps");
    const MailboxSelection all = MailboxSelection::allInboxes();
    const MailboxSelection own = MailboxSelection::accountInbox(u"a"_qs);
    const MailboxSelection starred = MailboxSelection::starred();
    const QString socialTab = u"tab "_qs + QString::number(int(InboxCategory::social));
    // A message that is not shown switches the mailbox: an inbox message goes to the unified
    // inbox, then its social tab, and an archived one goes to its own folder with no tab. A shown
    // message keeps the mailbox; only an account inbox follows with the tab. An id the table does
    // not hold gives false and changes nothing.
    QTest::newRow("an inbox message not shown: the unified inbox and its tab")
        << starred << u"in"_qs << false << true << all
        << QStringList{u"mail"_qs, u"mailbox"_qs, u"cleared"_qs, socialTab};
    QTest::newRow("an archived message not shown: its own folder, no tab")
        << all << u"old"_qs << false << true << MailboxSelection::folder(u"a"_qs, u"Archive"_qs)
        << QStringList{u"mail"_qs, u"mailbox"_qs, u"cleared"_qs};
    QTest::newRow("shown in its account's inbox: the mailbox stays, the tab follows")
        << own << u"in"_qs << true << true << own << QStringList{u"mail"_qs, socialTab};
    QTest::newRow("shown in Starred: the mailbox stays, no tab")
        << starred << u"in"_qs << true << true << starred << QStringList{u"mail"_qs};
    QTest::newRow("a message the table does not hold: nothing changes")
        << starred << u"gone"_qs << false << false << starred << QStringList();
}

void tst_Navigation::reveal()
{
    QFETCH(MailboxSelection, current);
    QFETCH(QString, id);
    QFETCH(bool, shown);
    QFETCH(bool, found);
    QFETCH(MailboxSelection, selectionAfter);
    QFETCH(QStringList, steps);
    Nav nav;
    MessageSummary social = mail(u"in"_qs);
    social.category = InboxCategory::social;
    nav.messages.insert(social.id, social);
    nav.messages.insert(u"old"_qs, mail(u"old"_qs, u"Archive"_qs));
    if (shown)
        nav.shown.insert(id);
    nav.part.setSelection(current);
    // Focus is reset after the selection is set, so the log starts empty.
    nav.start(std::nullopt);

    QCOMPARE(nav.part.reveal(id), found);
    QCOMPARE(nav.part.selection(), selectionAfter);
    QCOMPARE(nav.part.focusedID(), found ? std::optional<QString>(id) : std::nullopt);
    // What comes before the message is opened, in order.
    const qsizetype opened = nav.log.indexOf(u"moved"_qs);
    QCOMPARE(nav.log.mid(0, opened < 0 ? nav.log.size() : opened), steps);
}

void tst_Navigation::nextFocusAfterRemoving_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QSet<QString>>("leaving");
    QTest::addColumn<QString>("next");
    // Rows a, b, c, d; "b2" is an unlisted reply in b's conversation that the mailbox shows, "b3" one it
    // does not show, "x" a message in no row.
    QTest::newRow("nothing focused: nothing") << false << QString() << QSet<QString>{u"a"_qs} << QString();
    QTest::newRow("the focus stays when it does not leave")
        << false << u"b"_qs << QSet<QString>{u"a"_qs, u"c"_qs} << u"b"_qs;
    QTest::newRow("the next row below") << false << u"b"_qs << QSet<QString>{u"b"_qs} << u"c"_qs;
    QTest::newRow("below, past the rows that leave too")
        << false << u"b"_qs << QSet<QString>{u"b"_qs, u"c"_qs} << u"d"_qs;
    QTest::newRow("the last row: the one above") << false << u"d"_qs << QSet<QString>{u"c"_qs, u"d"_qs} << u"b"_qs;
    QTest::newRow("every row leaves: nothing")
        << false << u"b"_qs << QSet<QString>{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs} << QString();
    QTest::newRow("the focus leaves and is no row: nothing") << false << u"x"_qs << QSet<QString>{u"x"_qs}
                                                             << QString();
    QTest::newRow("grouped: a row whose shown reply leaves is passed")
        << true << u"a"_qs << QSet<QString>{u"a"_qs, u"b2"_qs} << u"c"_qs;
    QTest::newRow("grouped: a reply the mailbox does not show leaves its row")
        << true << u"a"_qs << QSet<QString>{u"a"_qs, u"b3"_qs} << u"b"_qs;
    QTest::newRow("not grouped: a reply leaves its row") << false << u"a"_qs << QSet<QString>{u"a"_qs, u"b2"_qs}
                                                         << u"b"_qs;
    QTest::newRow("grouped: the focus's own conversation hit by a reply")
        << true << u"b"_qs << QSet<QString>{u"b2"_qs} << u"c"_qs;
    // Above the focus a conversation hit already lay below it: b is taken though its reply leaves.
    QTest::newRow("grouped, upwards: only the row's own id counts")
        << true << u"d"_qs << QSet<QString>{u"d"_qs, u"c"_qs, u"b2"_qs} << u"b"_qs;
}

void tst_Navigation::nextFocusAfterRemoving()
{
    QFETCH(bool, grouped);
    QFETCH(QString, focused);
    QFETCH(QSet<QString>, leaving);
    QFETCH(QString, next);
    Nav nav;
    nav.settings.groupConversations = grouped;
    nav.list(QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs});
    for (const QString &reply : {u"b2"_qs, u"b3"_qs}) {
        MessageSummary message = mail(reply);
        // Referencing b's Message-ID makes each of these a reply in b's conversation.
        message.references = {u"b@x.example"_qs};
        nav.messages.insert(reply, message);
    }
    nav.shown.insert(u"b2"_qs);
    nav.start(id(focused));

    // Only works out the next focus; nothing is applied.
    QCOMPARE(nav.part.nextFocusAfterRemoving(leaving), id(next));
    // Only a guess: nothing moves.
    QCOMPARE(nav.part.focusedID(), id(focused));
    QVERIFY(nav.log.isEmpty());
}

void tst_Navigation::focusAfterMove_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<QSet<QString>>("selectedAfter");
    // A next id is opened, so it is selected alone and its body is asked for. With none, both
    // focus and selection are cleared.
    QTest::newRow("a next row: opened") << u"b"_qs << QSet<QString>{u"b"_qs};
    QTest::newRow("none: nothing focused, nothing selected") << QString() << QSet<QString>();
}

void tst_Navigation::focusAfterMove()
{
    QFETCH(QString, next);
    QFETCH(QSet<QString>, selectedAfter);
    Nav nav;
    nav.list(QStringList{u"a"_qs, u"b"_qs});
    nav.start(u"a"_qs, {u"a"_qs, u"b"_qs});
    nav.part.focusAfterMove(id(next));
    QCOMPARE(nav.part.focusedID(), id(next));
    QCOMPARE(nav.part.selectedIDs(), selectedAfter);
    QCOMPARE(nav.log.contains(u"body b"_qs), !next.isEmpty());
}

void tst_Navigation::actionTargets_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QSet<QString>>("selected");
    QTest::addColumn<QStringList>("targets");
    QTest::newRow("nothing") << QString() << QSet<QString>() << QStringList();
    QTest::newRow("the focused message") << u"a"_qs << QSet<QString>() << QStringList{u"a"_qs};
    // Any selection outranks the focus; the focus is a target only when nothing is selected.
    QTest::newRow("the selection outranks the focus")
        << u"a"_qs << QSet<QString>{u"b"_qs, u"c"_qs} << QStringList{u"b"_qs, u"c"_qs};
    QTest::newRow("a selection without focus") << QString() << QSet<QString>{u"b"_qs} << QStringList{u"b"_qs};
}

void tst_Navigation::actionTargets()
{
    QFETCH(QString, focused);
    QFETCH(QSet<QString>, selected);
    QFETCH(QStringList, targets);
    Nav nav;
    nav.start(id(focused), selected);
    QStringList got = nav.part.actionTargets();
    // Sorted because the targets come from a set with no defined order.
    got.sort();
    QCOMPARE(got, targets);
}

void tst_Navigation::searchActive_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("active");
    QTest::newRow("empty") << QString() << false;
    // Horizontal white space counts as blank, including no-break and ideographic spaces.
    QTest::newRow("spaces and tabs") << u" \t  "_qs << false;
    QTest::newRow("no-break and ideographic spaces") << u"\u00A0\u3000"_qs << false;
    QTest::newRow("a word") << u"invoice"_qs << true;
    QTest::newRow("a word among spaces") << u"  a "_qs << true;
    // Only horizontal white space is blank: a line break is something to look for.
    QTest::newRow("a line break") << u"\n"_qs << true;
}

void tst_Navigation::searchActive()
{
    QFETCH(QString, text);
    QFETCH(bool, active);
    Nav nav;
    nav.part.setSearchText(text);
    QCOMPARE(nav.part.searchActive(), active);
    // Only a non-empty text is told. Setting the empty text again changes nothing, so the search
    // text starts empty.
    QCOMPARE(nav.told, text.isEmpty() ? QList<Field>() : QList<Field>{Field::searchText});
}

QTEST_GUILESS_MAIN(tst_Navigation)
#include "tst_Navigation.moc"
