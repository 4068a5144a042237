#include "Reminder.h"

#include "LocaleCalendar.h"
#include "MailStore.h"
#include "RemindersBridge.h"

#include <unicode/datefmt.h>

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// A reminder at the evening hour that close ahead would come before the user has read the toast.
constexpr double eveningMargin = 60;
// The longest wait kept: a wait in nanoseconds must stay within 64 bits (about 584 years).
constexpr double longestWait = 100.0 * 365 * 86400;
// Slices of the wait: the timer of the event loop stops while the machine sleeps, the clock does not.
constexpr double wakeSlice = 60;
constexpr double toastSeconds = 2.5;
constexpr double bridgeToastSeconds = 4;

QString timeOfDay(double date)
{
    static const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(
        icu::DateFormat::kShort, icu::Locale(LocaleCalendar::currentLocaleID().toUtf8().constData())));
    return format ? LocaleCalendar::current().format(*format, date) : QString();
}

} // namespace

Reminder::Reminder(MailStore &store, std::shared_ptr<StoreClock> clock) : m_store(store), m_clock(std::move(clock)) {}

QDateTime Reminder::due(const QDateTime &now, std::optional<double> after, int eveningHour)
{
    if (after)
        return now.addMSecs(qint64(std::clamp(*after, -longestWait, longestWait) * 1000.0));
    // A skipped evening hour (clocks going forward) gives the next existing time, as QDateTime does.
    QDateTime evening(now.date(), QTime(eveningHour, 0), now.timeSpec());
    if (!evening.isValid())
        evening = now.addSecs(3600);
    if (evening.toMSecsSinceEpoch() <= now.toMSecsSinceEpoch() + qint64(eveningMargin * 1000)) {
        const QDateTime tomorrow(evening.date().addDays(1), evening.time(), evening.timeSpec());
        if (tomorrow.isValid())
            evening = tomorrow;
    }
    return evening;
}

void Reminder::add(const std::optional<MessageSummary> &message, std::optional<double> after)
{
    if (!message || (after && !std::isfinite(*after)))
        return;
    const double now = m_clock->now();
    const QDateTime at = due(QDateTime::fromMSecsSinceEpoch(qint64(now * 1000.0)), after,
                             int(m_store.settings().eveningHour));
    const double deadline = double(at.toMSecsSinceEpoch()) / 1000.0;
    m_store.activityLog().log(ActivityItem::Kind::scheduled, u"Reminder for “"_qs + message->subject + u"”"_qs,
                              Drafter::localDate(deadline, false), message->id);
    m_store.showToast(u"I'll remind you "_qs + timeOfDay(deadline), u"notification-01"_qs, std::nullopt, toastSeconds);
    // At least a second, so that a reminder never fires inside the click that set it.
    wakeAt(std::max(deadline, now + 1), ++m_next, message->id);
}

void Reminder::wakeAt(double deadline, quint64 key, QString messageID)
{
    const double left = deadline - m_clock->now();
    m_wakes.insert(key, m_clock->after(std::min(std::max(left, 0.0), wakeSlice), [this, deadline, key, messageID] {
        // Dropping the wake below ends this function object: keep what it holds first.
        const QString id = messageID;
        if (m_clock->now() < deadline) {
            wakeAt(deadline, key, id);
            return;
        }
        m_wakes.remove(key);
        const auto found = m_store.messages().constFind(id);
        if (found == m_store.messages().cend())
            return;
        // The desktop's notification has no subtitle: the subject heads the body.
        const QString body = found->subject + u"\n"_qs + found->code.value_or(found->preview);
        emit m_store.notification(u"Reminder: "_qs + found->from.display(), body);
    }));
}

void Reminder::addToReminders(const std::optional<MessageSummary> &message)
{
    if (!message)
        return;
    const QString notes = u"From "_qs + message->from.plain() + u"\n"_qs + message->preview;
    QPointer<MailStore> store(&m_store);
    RemindersBridge::add(message->subject, notes, [store](bool added, const std::optional<QString> &error) {
        if (!store)
            return;
        store->showToast(added ? u"Added to Reminders"_qs
                               : u"Couldn't add to Reminders: "_qs + error.value_or(u"no access"_qs),
                         u"task-add-01"_qs, std::nullopt, bridgeToastSeconds);
    });
}
