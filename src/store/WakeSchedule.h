#pragma once

#include "MessageSummary.h"
#include "MessageTable.h"
#include "StoreClock.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// The wall-clock wake-ups of the mail: snoozed mail coming back, and the checks of sent mail that asked
// to be reminded when no reply comes. No wake-up is saved: a snooze lives in its message's local state
// and is armed again at launch; a pending no-reply check is dropped on quitting.
//
// Invariants:
// - a wake-up fires once, never before its deadline; the clock is asked again at least once a minute,
//   so a deadline passed while the machine slept (its timers stand still, the clock does not) is noticed
//   within a minute of its resume;
// - a snooze wake-up acts on whatever is due when it fires: several armed for one time, or one for a
//   snooze since undone, do no harm;
// - mail waking together (back unread, its snooze cleared) gets one notification, for the newest message;
// - a snooze wake-up comes at least a second after it is asked, a no-reply check at least five seconds
//   after, so neither fires inside the action that set it;
// - nothing fires once the schedule is gone.
class WakeSchedule {
public:
    // What the schedule reads and what it has its owner carry out.
    struct Outlet {
        std::function<StoreClock &()> clock;
        std::function<const MessageTable &()> messages;
        // Clears the snooze of exactly these messages.
        std::function<void(const QList<QString> &ids)> unsnooze;
        // The same for snoozes that ran out while nothing ran: every start clears them again, so this is
        // no reason to write.
        std::function<void(const QList<QString> &ids)> clearEnded;
        std::function<void(const QList<QString> &ids)> markUnread;
        // A local notification about one message, headed by `headline`.
        std::function<void(const MessageSummary &message, const QString &headline)> notifyAbout;
        // An entry in the activity log and a notification about no one message, for a no-reply check.
        std::function<void(const QString &title, const QString &detail)> log;
        std::function<void(const QString &title, const QString &body)> notify;
    };

    explicit WakeSchedule(Outlet outlet);

    // Arms a wake-up for mail snoozed until `until` (seconds since 1970).
    void wakeSnoozed(double until);
    // Clears, quietly, the snoozes that ran out while nothing was running and arms one wake-up per
    // distinct pending time. The app runs it whenever the main window is shown; extra wake-ups are harmless.
    void wakeSnoozedOnLaunch();
    // Snooze wake-ups armed and not yet fired.
    int pendingSnoozeWakes() const { return int(m_snoozeWakes.size()); }

    // At `at`, unless a message in the store answers the sent message `messageID` (its In-Reply-To or
    // References name it) by then, logs and notifies that `subject` had no reply.
    void remindIfNoReply(const QString &messageID, const QString &subject, double at);
    // No-reply checks waiting for their time.
    int pendingReminders() const { return int(m_reminders.size()); }

private:
    // Wakes everything due: back unread, one notification for the newest.
    void wakeDue();
    QList<QString> dueSnoozes(double now) const;
    void checkForReply(const QString &messageID, const QString &subject);
    // Calls `fire` once the clock reaches `deadline`, re-armed in slices of the wall clock.
    void wakeAt(QHash<quint64, StoreClock::Wake> &wakes, double deadline, quint64 key, std::function<void()> fire);

    Outlet m_outlet;
    QHash<quint64, StoreClock::Wake> m_snoozeWakes;
    quint64 m_nextSnoozeWake = 0;
    QHash<quint64, StoreClock::Wake> m_reminders;
    quint64 m_nextReminder = 0;
};
