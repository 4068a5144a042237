/*
 * Exercises WakeSchedule against a ManualClock that the tests move by hand. Owner builds the
 * schedule with an outlet whose callbacks each append a line to calls, and whose unsnooze,
 * clear-ended and unread callbacks also change the message table as the store would, so later
 * wake-ups see the result. A test arms snooze wake-ups or no-reply reminders, advances or suspends
 * the clock, and compares the call lines and the pending counts of the schedule and the clock.
 */
#include "WakeSchedule.h"

#include "ManualClock.h"

#include <QtTest>

#include <memory>

// Snooze wake-ups and no-reply checks on a hand-moved clock, without a store: when each fires, what it
// has the owner do, and that nothing outlives the schedule.
class tst_WakeSchedule : public QObject {
    Q_OBJECT

private slots:
    void snoozeWakesAtItsTime_data();
    void snoozeWakesAtItsTime();
    void mailWakingTogetherGetsOneNotificationForTheNewest();
    void aWakeFindsNothingOnceTheSnoozeIsCleared();
    void launchClearsWhatRanOutQuietlyAndArmsOneWakePerTime();
    void noReplyCheck_data();
    void noReplyCheck();
    void deadlinesPassedDuringSleepAreNoticedWithinAMinute();
    void nothingFiresOnceTheScheduleIsGone();
};

namespace {

constexpr double start = 1'800'000'000;

// Seen by default, so an unread call shows as a change; there is no snooze unless one is given.
MessageSummary mail(const QString &id, double date, std::optional<double> snoozedUntil = std::nullopt)
{
    MessageSummary message;
    message.id = id;
    message.date = date;
    message.seen = true;
    message.from = MailAddress{u"Sender "_qs + id, id + u"@x.example"_qs};
    message.snoozedUntil = snoozedUntil;
    return message;
}

// The owner's side: a message table the outlet changes as the store would, and a record of every call.
struct Owner {
    // Declared before schedule, so it is built before it and destroyed after it; the schedule
    // withdraws its timers from this clock when it goes.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(start);
    MessageTable messages;
    QStringList calls;
    std::unique_ptr<WakeSchedule> schedule = std::make_unique<WakeSchedule>(WakeSchedule::Outlet{
        [this]() -> StoreClock & { return *clock; },
        [this]() -> const MessageTable & { return messages; },
        [this](const QList<QString> &ids) {
            // Ids are joined with commas in the order the schedule passes them, which the tests
            // compare.
            calls.append(u"unsnooze "_qs + ids.join(u','));
            for (const QString &id : ids)
                messages.edit(id)->snoozedUntil.reset();
        },
        [this](const QList<QString> &ids) {
            calls.append(u"clear ended "_qs + ids.join(u','));
            for (const QString &id : ids)
                messages.edit(id)->snoozedUntil.reset();
        },
        [this](const QList<QString> &ids) {
            calls.append(u"unread "_qs + ids.join(u','));
            for (const QString &id : ids)
                messages.edit(id)->seen = false;
        },
        [this](const MessageSummary &message, const QString &headline) {
            calls.append(u"notify "_qs + message.id + u": "_qs + headline);
        },
        [this](const QString &title, const QString &detail) { calls.append(u"log "_qs + title + u" / "_qs + detail); },
        [this](const QString &title, const QString &body) { calls.append(u"notify "_qs + title + u": "_qs + body); }});

    void add(const MessageSummary &message) { messages.insert(message.id, message); }
    // As the store does: the snooze is set on the message, then its wake-up armed.
    void snooze(const QString &id, double until)
    {
        messages.edit(id)->snoozedUntil = until;
        schedule->wakeSnoozed(until);
    }
};

} // namespace

void tst_WakeSchedule::snoozeWakesAtItsTime_data()
{
    QTest::addColumn<double>("until");
    QTest::addColumn<double>("firesAfter");

    QTest::newRow("an hour ahead") << 3600.0 << 3600.0;
    QTest::newRow("a day and a half ahead: several slices") << 1.5 * 86'400 << 1.5 * 86'400;
    QTest::newRow("now: a second later, never inside the action") << 0.0 << 1.0;
    QTest::newRow("already passed: a second later") << -600.0 << 1.0;
}

void tst_WakeSchedule::snoozeWakesAtItsTime()
{
    QFETCH(double, until);
    QFETCH(double, firesAfter);

    Owner owner;
    owner.add(mail(u"a"_qs, start - 100));
    owner.snooze(u"a"_qs, start + until);
    QCOMPARE(owner.schedule->pendingSnoozeWakes(), 1);

    // Half a second short of the due time nothing has happened; one more second passes it.
    owner.clock->advance(firesAfter - 0.5);
    QCOMPARE(owner.calls, QStringList());
    QVERIFY(owner.messages.value(u"a"_qs).seen);

    owner.clock->advance(1);
    // A wake-up unsnoozes, marks unread, then notifies with the sender's name.
    QCOMPARE(owner.calls, (QStringList{u"unsnooze a"_qs, u"unread a"_qs, u"notify a: Back from Snooze · Sender a"_qs}));
    QCOMPARE(owner.schedule->pendingSnoozeWakes(), 0);
    // Nothing is left armed on the clock once the wake-up has run.
    QCOMPARE(owner.clock->pending(), 0);
}

// Mail that is not due yet stays snoozed; of those due the newest speaks, equal dates by id.
void tst_WakeSchedule::mailWakingTogetherGetsOneNotificationForTheNewest()
{
    Owner owner;
    owner.add(mail(u"old"_qs, start - 900));
    owner.add(mail(u"new"_qs, start - 100));
    owner.add(mail(u"tie-b"_qs, start - 500));
    owner.add(mail(u"tie-a"_qs, start - 500));
    owner.add(mail(u"later"_qs, start));
    for (const QString &id : {u"old"_qs, u"new"_qs, u"tie-b"_qs, u"tie-a"_qs})
        owner.snooze(id, start + 600);
    owner.snooze(u"later"_qs, start + 7200);
    // One snooze call arms one wake-up, so five are pending though four share a time.
    QCOMPARE(owner.schedule->pendingSnoozeWakes(), 5);

    // At start+601 all four are due, ordered newest first: new at -100, the two ties at -500 by
    // id, then old at -900; only new is notified.
    owner.clock->advance(601);
    // The other three wake-ups of that time find nothing left to wake.
    QCOMPARE(owner.calls, (QStringList{u"unsnooze new,tie-a,tie-b,old"_qs, u"unread new,tie-a,tie-b,old"_qs,
                                       u"notify new: Back from Snooze · Sender new"_qs}));
    QCOMPARE(owner.schedule->pendingSnoozeWakes(), 1);
    // later stays snoozed, its own wake-up still armed.
    QVERIFY(owner.messages.value(u"later"_qs).snoozedUntil);
}

void tst_WakeSchedule::aWakeFindsNothingOnceTheSnoozeIsCleared()
{
    Owner owner;
    owner.add(mail(u"a"_qs, start));
    owner.snooze(u"a"_qs, start + 60);
    // An undo clears the snooze on the message; the armed wake-up stays.
    owner.messages.edit(u"a"_qs)->snoozedUntil.reset();
    // The wake-up fires, finds no snooze on a and calls nothing, so a stays read.
    owner.clock->advance(3600);
    QCOMPARE(owner.calls, QStringList());
    QVERIFY(owner.messages.value(u"a"_qs).seen);
    QCOMPARE(owner.schedule->pendingSnoozeWakes(), 0);
}

void tst_WakeSchedule::launchClearsWhatRanOutQuietlyAndArmsOneWakePerTime()
{
    Owner owner;
    owner.add(mail(u"ranOut"_qs, start - 50, start - 10));
    owner.add(mail(u"ranOutToo"_qs, start - 60, start));
    owner.add(mail(u"later"_qs, start - 70, start + 5000));
    owner.add(mail(u"sameTime"_qs, start - 80, start + 5000));
    owner.add(mail(u"latest"_qs, start - 90, start + 9000));
    owner.add(mail(u"plain"_qs, start - 40));

    // Snoozes that ended by launch, including ranOutToo ending exactly now, are cleared in one
    // call without unread or notice; the two future times get one wake-up each.
    owner.schedule->wakeSnoozedOnLaunch();
    QCOMPARE(owner.calls.size(), 1);
    QVERIFY(owner.calls.first().startsWith(u"clear ended "_qs));
    // mid(12) skips "clear ended "; the ids' order is not fixed, hence the set compare.
    const QStringList cleared = owner.calls.first().mid(12).split(u',');
    QCOMPARE(QSet<QString>(cleared.cbegin(), cleared.cend()), (QSet<QString>{u"ranOut"_qs, u"ranOutToo"_qs}));
    QVERIFY(owner.messages.value(u"ranOut"_qs).seen);
    QCOMPARE(owner.schedule->pendingSnoozeWakes(), 2);

    owner.calls.clear();
    owner.clock->advance(5001);
    // later comes first as the newer of the two; only it is notified.
    QCOMPARE(owner.calls, (QStringList{u"unsnooze later,sameTime"_qs, u"unread later,sameTime"_qs,
                                       u"notify later: Back from Snooze · Sender later"_qs}));
    // At 9001 seconds in, latest's time has passed too.
    owner.clock->advance(4000);
    QCOMPARE(owner.calls.last(), u"notify latest: Back from Snooze · Sender latest"_qs);
    QCOMPARE(owner.schedule->pendingSnoozeWakes(), 0);
}

void tst_WakeSchedule::noReplyCheck_data()
{
    QTest::addColumn<double>("remindAfter");
    // "inReplyTo", "references", "unrelated" or none.
    QTest::addColumn<QString>("answer");
    // Seconds until the check; negative: it finds the answer and says nothing.
    QTest::addColumn<double>("firesAfter");

    QTest::newRow("no answer") << 3600.0 << QString() << 3600.0;
    QTest::newRow("an unrelated message is no answer") << 3600.0 << u"unrelated"_qs << 3600.0;
    QTest::newRow("answered by In-Reply-To") << 3600.0 << u"inReplyTo"_qs << -1.0;
    QTest::newRow("answered in References") << 3600.0 << u"references"_qs << -1.0;
    // A time in the past, under five seconds away, or NaN is checked five seconds on.
    QTest::newRow("time already passed: five seconds later") << -60.0 << QString() << 5.0;
    QTest::newRow("time too close: five seconds later") << 2.0 << QString() << 5.0;
    QTest::newRow("time not a number: five seconds later") << qQNaN() << QString() << 5.0;
}

void tst_WakeSchedule::noReplyCheck()
{
    QFETCH(double, remindAfter);
    QFETCH(QString, answer);
    QFETCH(double, firesAfter);

    Owner owner;
    const QString sent = u"sent@x.example"_qs;
    // The reminder is keyed by the sent message's id, which a reply names in In-Reply-To or
    // References.
    owner.schedule->remindIfNoReply(sent, u"Plans"_qs, start + remindAfter);
    QCOMPARE(owner.schedule->pendingReminders(), 1);

    if (!answer.isEmpty()) {
        MessageSummary reply = mail(u"reply"_qs, start + 100);
        if (answer == u"inReplyTo")
            reply.inReplyTo = sent;
        else if (answer == u"references")
            reply.references = {u"other@x.example"_qs, sent};
        else
            reply.references = {u"other@x.example"_qs};
        owner.add(reply);
    }

    // An answered reminder is waited out for its full time; it then finds the reply and stays
    // silent, and 30 more days prove nothing else fires.
    const double wait = firesAfter < 0 ? remindAfter : firesAfter;
    owner.clock->advance(wait - 0.5);
    QCOMPARE(owner.calls, QStringList());
    owner.clock->advance(1);
    // The reminder is gone either way once its time passes.
    QCOMPARE(owner.schedule->pendingReminders(), 0);
    if (firesAfter < 0) {
        owner.clock->advance(30 * 86'400);
        QCOMPARE(owner.calls, QStringList());
        return;
    }
    // An unanswered reminder logs, then notifies.
    QCOMPARE(owner.calls, (QStringList{u"log No reply yet to “Plans” / You asked to be reminded."_qs,
                                       u"notify No reply yet: “Plans” hasn't had an answer."_qs}));
}

// Timers stand still while the machine sleeps; the wall clock does not.
void tst_WakeSchedule::deadlinesPassedDuringSleepAreNoticedWithinAMinute()
{
    Owner owner;
    owner.add(mail(u"a"_qs, start));
    owner.snooze(u"a"_qs, start + 2 * 3600);
    owner.schedule->remindIfNoReply(u"sent@x.example"_qs, u"Plans"_qs, start + 86'400);
    owner.schedule->remindIfNoReply(u"other@x.example"_qs, u"Later"_qs, start + 3 * 86'400);
    // Ten minutes in, the clock sleeps for a day and a half, past the snooze at two hours and the
    // reminder at a day.
    owner.clock->advance(600);

    owner.clock->suspend(1.5 * 86'400);
    QCOMPARE(owner.calls, QStringList());
    // Within the next minute both overdue deadlines fire: three calls for the snooze, then two for
    // Plans; Later, three days out, stays pending.
    owner.clock->advance(60);
    QCOMPARE(owner.calls.size(), 5);
    QCOMPARE(owner.calls.at(2), u"notify a: Back from Snooze · Sender a"_qs);
    QCOMPARE(owner.calls.at(4), u"notify No reply yet: “Plans” hasn't had an answer."_qs);
    QCOMPARE(owner.schedule->pendingSnoozeWakes(), 0);
    QCOMPARE(owner.schedule->pendingReminders(), 1);
}

void tst_WakeSchedule::nothingFiresOnceTheScheduleIsGone()
{
    Owner owner;
    owner.add(mail(u"a"_qs, start));
    owner.snooze(u"a"_qs, start + 600);
    owner.schedule->remindIfNoReply(u"sent@x.example"_qs, u"Plans"_qs, start + 600);
    // One timer per deadline: the snooze and the reminder.
    QCOMPARE(owner.clock->pending(), 2);
    owner.schedule.reset();
    // Destroying the schedule withdraws both timers, so advancing past them calls nothing.
    QCOMPARE(owner.clock->pending(), 0);
    owner.clock->advance(3600);
    QCOMPARE(owner.calls, QStringList());
}

QTEST_GUILESS_MAIN(tst_WakeSchedule)
#include "tst_WakeSchedule.moc"
