#pragma once

#include "MessageSummary.h"
#include "StoreClock.h"

#include <QDateTime>
#include <QHash>

#include <memory>
#include <optional>

class MailStore;

// Reminders of one message: an in-app one that waits in the running process and then posts the
// message's local notification, or an item of the system's reminders list. Pending in-app
// reminders are not saved: quitting drops them, and they cannot be listed or withdrawn.
class Reminder {
public:
    explicit Reminder(MailStore &store, std::shared_ptr<StoreClock> clock = StoreClock::system());

    // When a reminder asked at `now` falls due: `after` seconds later, or without `after` today at
    // `eveningHour` o'clock, moved to the next day when that is not more than a minute ahead.
    static QDateTime due(const QDateTime &now, std::optional<double> after, int eveningHour);

    // Logs the reminder, tells the time in a toast and posts the notification when it falls due,
    // if the message is still in the store under its id then. Nothing without a message.
    void add(const std::optional<MessageSummary> &message, std::optional<double> after);
    // Asks the system's reminders list for an item of the message; a toast tells the outcome.
    void addToReminders(const std::optional<MessageSummary> &message);

    int pending() const { return int(m_wakes.size()); }

private:
    // Waits until the clock reaches `deadline`, looking again at least once a minute so that a
    // deadline passed while the machine slept is noticed soon after it wakes.
    void wakeAt(double deadline, quint64 key, QString messageID);

    MailStore &m_store;
    std::shared_ptr<StoreClock> m_clock;
    QHash<quint64, StoreClock::Wake> m_wakes;
    quint64 m_next = 0;
};
