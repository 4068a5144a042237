#include "WakeSchedule.h"

#include <algorithm>
#include <set>

namespace {

// A snooze wake-up never comes sooner than this (seconds), even for a time already passed.
constexpr double soonestSnoozeWake = 1;
// A reminder never fires sooner than this after delivery (seconds), even when its time has passed.
constexpr double reminderFloor = 5;
// Long waits look at the wall clock again this often (seconds): timers stand still while the machine
// sleeps, so a deadline that passed during sleep is noticed within this long after resume.
constexpr double wallClockSlice = 60;

} // namespace

WakeSchedule::WakeSchedule(Outlet outlet) : m_outlet(std::move(outlet)) {}

void WakeSchedule::wakeSnoozed(double until)
{
    const double deadline = std::max(until, m_outlet.clock().now() + soonestSnoozeWake);
    // A wake-up acts on whatever is due when it fires, so several for one time do no harm.
    wakeAt(m_snoozeWakes, deadline, ++m_nextSnoozeWake, [this] { wakeDue(); });
}

void WakeSchedule::wakeSnoozedOnLaunch()
{
    const QList<QString> due = dueSnoozes(m_outlet.clock().now());
    if (!due.isEmpty())
        m_outlet.clearEnded(due);
    // Mail snoozed until the same moment shares one wake-up.
    std::set<double> times;
    for (const MessageSummary &message : m_outlet.messages()) {
        if (message.snoozedUntil)
            times.insert(*message.snoozedUntil);
    }
    for (const double at : times)
        wakeSnoozed(at);
}

QList<QString> WakeSchedule::dueSnoozes(double now) const
{
    QList<QString> due;
    for (const MessageSummary &message : m_outlet.messages()) {
        if (message.snoozedUntil && *message.snoozedUntil <= now)
            due.append(message.id);
    }
    return due;
}

void WakeSchedule::wakeDue()
{
    QList<QString> due = dueSnoozes(m_outlet.clock().now());
    if (due.isEmpty())
        return;
    // The newest message speaks for the rest: one notification however many wake together.
    const MessageTable &messages = m_outlet.messages();
    std::sort(due.begin(), due.end(), [&messages](const QString &a, const QString &b) {
        const double left = messages.value(a).date;
        const double right = messages.value(b).date;
        return left != right ? left > right : a < b;
    });
    m_outlet.unsnooze(due);
    m_outlet.markUnread(due);
    const MessageSummary first = m_outlet.messages().value(due.first());
    m_outlet.notifyAbout(first, u"Back from Snooze · "_qs + first.from.display());
}

void WakeSchedule::remindIfNoReply(const QString &messageID, const QString &subject, double at)
{
    const double now = m_outlet.clock().now();
    double delay = at - now;
    if (!(delay >= reminderFloor))
        delay = reminderFloor;
    wakeAt(m_reminders, now + delay, ++m_nextReminder,
           [this, messageID, subject] { checkForReply(messageID, subject); });
}

void WakeSchedule::checkForReply(const QString &messageID, const QString &subject)
{
    for (const MessageSummary &each : m_outlet.messages()) {
        if (each.inReplyTo == messageID || each.references.contains(messageID))
            return;
    }
    m_outlet.log(u"No reply yet to “"_qs + subject + u"”"_qs, u"You asked to be reminded."_qs);
    m_outlet.notify(u"No reply yet"_qs, u"“"_qs + subject + u"” hasn't had an answer."_qs);
}

void WakeSchedule::wakeAt(QHash<quint64, StoreClock::Wake> &wakes, double deadline, quint64 key,
                          std::function<void()> fire)
{
    StoreClock &clock = m_outlet.clock();
    const double left = deadline - clock.now();
    if (left <= 0) {
        wakes.remove(key);
        fire();
        return;
    }
    wakes.insert(key, clock.after(std::min(left, wallClockSlice), [this, &wakes, deadline, key, fire] {
        wakeAt(wakes, deadline, key, fire);
    }));
}
