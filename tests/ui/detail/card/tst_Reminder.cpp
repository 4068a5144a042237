/*
 * Tests Reminder on a ManualClock that the test and the reminder share, so reminders fall due only
 * when the test calls advance(). init starts the clock at 10:00 on a fixed day and takes Dinner as
 * the message to remind about. The static Reminder::due is checked directly from table rows.
 * Notifications are caught as MailStore::notification signals with QSignalSpy, and activity
 * entries and toasts are read back from the store.
 */
#include "CardFixture.h"
#include "ManualClock.h"
#include "Reminder.h"

#include <QSignalSpy>
#include <QtTest>

// In-app reminders on a hand-moved clock: the due time at the edges of the evening hour, what is
// logged and told, the notification when it falls due, and the system reminders list, which this
// desktop lacks.
class tst_Reminder : public QObject {
    Q_OBJECT

    std::unique_ptr<CardStore> m_card;
    // Shared because the reminder also receives it. The test keeps its own handle so it can move
    // time forward.
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<Reminder> m_reminder;
    MessageSummary m_message;

    // Every time falls on the same day, so the table rows can compare whole QDateTime values.
    static QDateTime at(int hour, int minute, int second = 0)
    {
        return QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second));
    }
    MailStore &store() { return m_card->store(); }

private slots:
    void init()
    {
        m_card = std::make_unique<CardStore>();
        m_clock = std::make_shared<ManualClock>(double(at(10, 0).toSecsSinceEpoch()));
        m_reminder = std::make_unique<Reminder>(store(), m_clock);
        m_message = m_card->message(u"Dinner"_qs);
    }
    void cleanup()
    {
        m_reminder.reset();
        m_card.reset();
    }

    // Each row gives a time, an optional wait in seconds, and the expected due time for evening
    // hour 19. A given wait is added as it is: 0 leaves 18:59:30 unchanged, and -50 turns 10:00
    // into 09:59:10. Without a wait the evening is used only if it is more than a minute ahead:
    // 18:58 gives 19:00 today, while 18:59 and 18:59:30 give 19:00 tomorrow.
    void dueTimes_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<std::optional<double>>("after");
        QTest::addColumn<QDateTime>("due");
        const QDateTime tomorrowEvening = at(19, 0).addDays(1);
        QTest::newRow("in an hour") << at(10, 0) << std::optional<double>(3600) << at(11, 0);
        QTest::newRow("evening, two minutes ahead") << at(18, 58) << std::optional<double>() << at(19, 0);
        QTest::newRow("evening, thirty seconds ahead: tomorrow") << at(18, 59, 30) << std::optional<double>()
                                                                 << tomorrowEvening;
        QTest::newRow("evening, exactly a minute ahead: tomorrow") << at(18, 59) << std::optional<double>()
                                                                   << tomorrowEvening;
        QTest::newRow("evening already past") << at(21, 0) << std::optional<double>() << tomorrowEvening;
        QTest::newRow("no wait: no day added") << at(18, 59, 30) << std::optional<double>(0) << at(18, 59, 30);
        QTest::newRow("a wait in the past") << at(10, 0) << std::optional<double>(-50) << at(9, 59, 10);
    }
    void dueTimes()
    {
        QFETCH(QDateTime, now);
        QFETCH(std::optional<double>, after);
        QFETCH(QDateTime, due);
        QCOMPARE(Reminder::due(now, after, 19), due);
    }

    void postsWhenDue()
    {
        QSignalSpy posted(&store(), &MailStore::notification);
        // A wait of 3600 seconds from 10:00 falls due at 11:00. The activity title quotes the
        // subject in curly quotes, and the toast names 11:00.
        m_reminder->add(m_message, 3600);
        QCOMPARE(store().activity().first().title, u"Reminder for “"_qs + m_message.subject + u"”"_qs);
        QCOMPARE(store().activity().first().messageID, m_message.id);
        QVERIFY(store().toast()->message.startsWith(u"I'll remind you "_qs));
        QVERIFY(store().toast()->message.contains(u"11:00"_qs));
        QCOMPARE(store().toast()->icon, u"notification-01"_qs);
        // The sender is read when the reminder fires, not when it was set.
        MessageSummary renamed = m_message;
        renamed.from.name = u"Jonas W."_qs;
        store().setMessage(renamed);
        // After 3599 seconds nothing is posted. The next second reaches the due time exactly and
        // posts once.
        m_clock->advance(3599);
        QCOMPARE(posted.size(), 0);
        m_clock->advance(1);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().first().toString(), u"Reminder: Jonas W."_qs);
        QVERIFY(posted.first().at(1).toString().startsWith(m_message.subject));
        // A reminder that has fired no longer counts as pending.
        QCOMPARE(m_reminder->pending(), 0);
    }

    void eachReminderOnItsOwn()
    {
        QSignalSpy posted(&store(), &MailStore::notification);
        // The zero wait has fired after one second; a further day fires the second reminder. The
        // first does not fire again, so the total goes to 2.
        m_reminder->add(m_message, 0);
        m_reminder->add(m_message, 86400);
        m_clock->advance(1);
        QCOMPARE(posted.size(), 1);
        m_clock->advance(86400);
        QCOMPARE(posted.size(), 2);
    }

    void goneMessageGetsNothing()
    {
        QSignalSpy posted(&store(), &MailStore::notification);
        m_reminder->add(m_message, 3600);
        // The message is removed before the reminder falls due. Nothing is posted, and the
        // scheduled activity entry stays.
        store().removeMessage(m_message.id);
        m_clock->advance(3600);
        QCOMPARE(posted.size(), 0);
        QCOMPARE(store().activity().first().kind, ActivityItem::Kind::scheduled);
    }

    void nothingWithoutAMessage()
    {
        const qsizetype activity = store().activity().size();
        m_reminder->add(std::nullopt, 3600);
        m_reminder->addToReminders(std::nullopt);
        // Lets any queued work from addToReminders run before the test checks that nothing was
        // logged or told.
        QCoreApplication::processEvents();
        QCOMPARE(store().activity().size(), activity);
        QVERIFY(!store().toast());
        QCOMPARE(m_reminder->pending(), 0);
    }

    void emptySubject()
    {
        MessageSummary message = m_message;
        message.subject.clear();
        // An empty subject still yields the quotes, with nothing between them.
        m_reminder->add(message, 60);
        QCOMPARE(store().activity().first().title, u"Reminder for “”"_qs);
    }

    // No reminders application answers here: the refusal without an error text.
    void remindersListIsUnavailable()
    {
        m_reminder->addToReminders(m_message);
        // The refusal arrives later, not during the call. QTRY_VERIFY spins the event loop until
        // the toast appears.
        QVERIFY(!store().toast());
        QTRY_VERIFY(store().toast());
        QCOMPARE(store().toast()->message, u"Couldn't add to Reminders: no access"_qs);
        QCOMPARE(store().toast()->icon, u"task-add-01"_qs);
        QCOMPARE(store().toast()->seconds, 4.0);
    }
};

QTEST_MAIN(tst_Reminder)
#include "tst_Reminder.moc"
