/*
 * Drives an ActivityModel built over a MenuStore fixture, a LabelPrompt and a MessageExport that
 * share one MailStore, and checks it only through that store. Each test writes the activity log or
 * window state into the store, lets the event loop deliver the store's change notices, then reads
 * the model's roles and face properties. Card owns the fixture and its dependents, and builds the
 * model last over a store already in place. Each data-driven test pairs a _data table with a test
 * of the same name that fetches its columns row by row.
 */
#include "ActivityModel.h"
#include "LabelPrompt.h"
#include "MenuStore.h"
#include "MessageExport.h"

#include <QSignalSpy>
#include <QtTest>

// Registers the kind enum with QMetaType so that QTest::addColumn and QFETCH can carry it as a
// data column in the kinds table.
Q_DECLARE_METATYPE(ActivityItem::Kind)

// The activity card's rows and faces on a store whose clock stands still: badges by kind, date
// phrases against that clock, the shortcut face read from the command table, Clear, and what a click
// on an entry does.
class tst_ActivityModel : public QObject {
    Q_OBJECT

    struct Card {
        // Members are initialized in declaration order, not in the order of this list, so model
        // must stay the last field for fixture, labels and exporter to exist when it is built. The
        // locale defaults to en_US; the date-phrase rows pass their own.
        explicit Card(const QString &locale = u"en_US"_qs) : model(fixture.store(), labels, exporter, locale) {}

        MenuStore fixture;
        // Both helpers take the fixture's store, so fixture must be declared before them.
        LabelPrompt labels{fixture.store()};
        MessageExport exporter{fixture.store()};
        ActivityModel model;

        MailStore &store() { return fixture.store(); }
        // The store announces its changes once per turn of the event loop.
        void setLog(const QList<ActivityItem> &log)
        {
            store().activityLog().set(log);
            // Without this pump the model has not yet heard of the new log, and reads made
            // straight after setLog would still see the old rows.
            QCoreApplication::processEvents();
        }
        // Reads one role of one row through the same index-and-data path a view uses.
        QVariant data(int row, ActivityModel::Role role) const { return model.data(model.index(row), role); }
    };

    // Dates the entry ago seconds before the fixture's fixed clock, so an ago of 86400 lands
    // exactly one day back from MenuStore::now whatever the real date is. The title is fixed, and
    // messageID stays empty unless one is given.
    static ActivityItem entry(ActivityItem::Kind kind, double ago, std::optional<QString> messageID = std::nullopt)
    {
        ActivityItem item;
        item.kind = kind;
        item.title = u"Title"_qs;
        item.date = MenuStore::now - ago;
        item.messageID = std::move(messageID);
        return item;
    }

private slots:
    void kinds_data()
    {
        using K = ActivityItem::Kind;
        QTest::addColumn<ActivityItem::Kind>("kind");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("error");
        QTest::newRow("sent") << K::sent << u"mail-send-02"_qs << false;
        QTest::newRow("scheduled") << K::scheduled << u"time-schedule"_qs << false;
        QTest::newRow("undone") << K::undone << u"undo"_qs << false;
        QTest::newRow("unsubscribed") << K::unsubscribed << u"mail-remove-01"_qs << false;
        QTest::newRow("snoozed") << K::snoozed << u"alarm-clock"_qs << false;
        QTest::newRow("blocked") << K::blocked << u"user-block-01"_qs << false;
        QTest::newRow("ai") << K::ai << u"sparkles"_qs << false;
        QTest::newRow("error: the only red badge") << K::error << u"alert-circle"_qs << true;
        QTest::newRow("code") << K::code << u"key-01"_qs << false;
    }

    // Each row builds a fresh card holding a single entry a minute old, so only the kind changes
    // from row to row.
    void kinds()
    {
        QFETCH(ActivityItem::Kind, kind);
        QFETCH(QString, icon);
        QFETCH(bool, error);
        Card card;
        card.setLog({entry(kind, 60)});
        QCOMPARE(card.data(0, ActivityModel::IconRole).toString(), icon);
        QCOMPARE(card.data(0, ActivityModel::ErrorRole).toBool(), error);
    }

    // Against the store's clock, not the machine's: the fixture's clock stands months away from today.
    void datePhrases_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("ago");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("seconds") << u"en_US"_qs << 30.0 << u"30 seconds ago"_qs;
        QTest::newRow("minutes") << u"en_US"_qs << 120.0 << u"2 minutes ago"_qs;
        // 3 * 3600 = 10800 seconds back must read in hours, not as 180 minutes.
        QTest::newRow("hours") << u"en_US"_qs << 3 * 3600.0 << u"3 hours ago"_qs;
        // An exact 86400 seconds gives the named word, not "1 day ago".
        QTest::newRow("a day: named") << u"en_US"_qs << 86400.0 << u"yesterday"_qs;
        QTest::newRow("days") << u"en_US"_qs << 3 * 86400.0 << u"3 days ago"_qs;
        // The same one-day gap under de_DE must come out in German, so the phrase follows the
        // locale handed to the model.
        QTest::newRow("the given locale's words") << u"de_DE"_qs << 86400.0 << u"gestern"_qs;
    }

    void datePhrases()
    {
        QFETCH(QString, locale);
        QFETCH(double, ago);
        QFETCH(QString, phrase);
        // The row's locale goes into the model's constructor through Card.
        Card card(locale);
        card.setLog({entry(ActivityItem::Kind::sent, ago)});
        QCOMPARE(card.data(0, ActivityModel::WhenRole).toString(), phrase);
    }

    // Kept in table order with their keys in this desktop's names; commands without one are left out,
    // label commands among them. The message commands join with a focused message.
    void shortcutFace_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("nothing focused") << false
                                         << QStringList{u"new"_qs,     u"check"_qs,   u"allread"_qs, u"ai"_qs,
                                                        u"inbox"_qs,   u"starred"_qs, u"sent"_qs,    u"drafts"_qs,
                                                        u"sidebar"_qs, u"settings"_qs};
        QTest::newRow("a message focused")
            << true
            << QStringList{u"new"_qs,     u"reply"_qs, u"replyall"_qs, u"forward"_qs, u"archive"_qs, u"delete"_qs,
                           u"spam"_qs,    u"move"_qs,  u"unread"_qs,   u"star"_qs,    u"pin"_qs,     u"snooze"_qs,
                           u"label"_qs,   u"raw"_qs,   u"check"_qs,    u"allread"_qs, u"ai"_qs,      u"inbox"_qs,
                           u"starred"_qs, u"sent"_qs,  u"drafts"_qs,   u"sidebar"_qs, u"settings"_qs};
    }

    void shortcutFace()
    {
        QFETCH(bool, focused);
        QFETCH(QStringList, ids);
        Card card;
        // One label gives the command table a go-to-label row; its absence from both expected
        // lists shows that the face drops it.
        card.store().setLabels({MailLabel{u"l1"_qs, u"Receipts"_qs, 0x3366ff}});
        if (focused)
            card.store().setFocusedID(card.fixture.add(u"work"_qs, u"INBOX"_qs, 1));
        QStringList listed;
        QVariantMap first;
        for (const QVariant &row : card.model.shortcuts()) {
            // Only the first row's map is kept for the field checks below, while every row's id is
            // collected in order.
            if (first.isEmpty())
                first = row.toMap();
            listed.append(row.toMap().value(u"id"_qs).toString());
        }
        QCOMPARE(listed, ids);
        QCOMPARE(first.value(u"title"_qs).toString(), u"New Message"_qs);
        QCOMPARE(first.value(u"keys"_qs).toString(), u"Ctrl+N"_qs);
        QCOMPARE(first.value(u"icon"_qs).toString(), u"pencil-edit-02"_qs);
    }

    // The switch flips title, icon and tip; Clear shows on the log face only, and only over entries;
    // each opening starts on the log.
    void faces()
    {
        Card card;
        QCOMPARE(card.model.title(), u"Activity"_qs);
        QCOMPARE(card.model.switchIcon(), u"keyboard"_qs);
        QCOMPARE(card.model.switchTip(), u"Keyboard Shortcuts"_qs);
        // With an empty log, Clear stays hidden even on the log face.
        QVERIFY(!card.model.showsClear());
        QSignalSpy clearShown(&card.model, &ActivityModel::showsClearChanged);
        card.setLog({entry(ActivityItem::Kind::sent, 60)});
        QVERIFY(card.model.showsClear());
        // Exactly one change notice as the log goes from empty to one entry.
        QCOMPARE(clearShown.size(), 1);

        card.model.toggleFace();
        QVERIFY(card.model.showShortcuts());
        QCOMPARE(card.model.title(), u"Keyboard Shortcuts"_qs);
        QCOMPARE(card.model.switchIcon(), u"notification-01"_qs);
        QCOMPARE(card.model.switchTip(), u"Activity"_qs);
        // The log still has its entry, but Clear hides on the shortcut face.
        QVERIFY(!card.model.showsClear());

        // Opening the card through the window state, with the notice pumped, sends the model back
        // from shortcuts to the log face.
        card.store().windowState().setShowActivity(true);
        QCoreApplication::processEvents();
        QVERIFY(!card.model.showShortcuts());
        QVERIFY(card.model.showsClear());
    }

    // Clear empties the store's log; rows follow the log by id, a new entry arriving as one insert.
    void clearAndFollow()
    {
        Card card;
        card.setLog({entry(ActivityItem::Kind::sent, 60), entry(ActivityItem::Kind::ai, 120)});
        QCOMPARE(card.model.rowCount(), 2);
        QSignalSpy inserted(&card.model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&card.model, &QAbstractItemModel::modelReset);
        ActivityItem error = entry(ActivityItem::Kind::error, 0);
        error.title = u"Couldn't send"_qs;
        error.detail = u"refused"_qs;
        // The error is put in front of the current log, so the two old entries keep their ids and
        // the model can match them; it must then add one row at 0 rather than reset.
        card.setLog(QList<ActivityItem>{error} + card.store().activity());
        QCOMPARE(card.model.rowCount(), 3);
        QCOMPARE(inserted.size(), 1);
        // The second argument of rowsInserted is the first inserted row, so 0 means the top.
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(card.data(0, ActivityModel::TitleRole).toString(), u"Couldn't send"_qs);
        QCOMPARE(card.data(0, ActivityModel::DetailRole).toString(), u"refused"_qs);

        card.model.clear();
        // clear acts on the store, and the row count drops only once the store's notice is
        // delivered.
        QCoreApplication::processEvents();
        QVERIFY(card.store().activity().isEmpty());
        QCOMPARE(card.model.rowCount(), 0);
        QVERIFY(!card.model.showsClear());
    }

    // An entry about a message shows it and closes the card, also when the message is gone; an entry
    // about nothing does nothing.
    void choosing_data()
    {
        QTest::addColumn<QString>("about");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("revealed");
        QTest::newRow("a stored message") << u"stored"_qs << true << true;
        QTest::newRow("a message no longer stored") << u"gone"_qs << true << false;
        QTest::newRow("no message") << QString() << false << false;
    }

    void choosing()
    {
        QFETCH(QString, about);
        QFETCH(bool, closes);
        QFETCH(bool, revealed);
        Card card;
        // A real message with uid 7 in work's INBOX; the fixture returns its id.
        const QString stored = card.fixture.add(u"work"_qs, u"INBOX"_qs, 7);
        std::optional<QString> messageID;
        if (about == u"stored")
            messageID = stored;
        else if (about == u"gone")
            messageID = u"work|INBOX|999"_qs;
        card.setLog({entry(ActivityItem::Kind::sent, 60, messageID)});
        // The card is opened first so that a close can be observed.
        card.store().windowState().setShowActivity(true);
        // HasMessageRole follows only whether the entry carries an id, not whether that message is
        // still stored.
        QCOMPARE(card.data(0, ActivityModel::HasMessageRole).toBool(), messageID.has_value());

        card.model.choose(0);
        QCoreApplication::processEvents();
        QCOMPARE(!card.store().windowState().showActivity(), closes);
        // For the gone row the card still closes, but the focus never lands on the stored message.
        QCOMPARE(card.store().focusedID() == stored, revealed);
    }
};

// Generates main, which builds the application object that processEvents needs and runs each
// private slot over its _data rows.
QTEST_MAIN(tst_ActivityModel)
#include "tst_ActivityModel.moc"
