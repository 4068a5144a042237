/*
 * Works out the snooze presets from a time in seconds since the epoch, in the calendar's time
 * zone: later today, this evening, tomorrow morning, the weekend and next week. `atHour` turns
 * each wall-clock hour into an instant, and `choices` filters the presets and sorts them by time.
 * `presetItems` formats each preset as a drop-down row with an ICU time or date-time for the
 * locale. `items` and `quickSnooze` feed the chosen time into the store's `snooze`.
 */
#include "SnoozeMenu.h"

#include "MailStore.h"

#include <QDateTime>

#include <memory>

#include <algorithm>
#include <cmath>

namespace {

constexpr double hour = 3600;
constexpr double day = 86400;
// "This Evening" is offered only when it is more than half an hour away from now and from "Later Today".
constexpr double eveningMargin = 1800;
// QDate::dayOfWeek numbering.
constexpr int saturday = 6;
constexpr int sunday = 7;
constexpr int monday = 1;

QDate localDate(double date, const QTimeZone &zone)
{
    // Flooring puts a fractional time into the second it lies in, also before the epoch: -0.5
    // becomes -1, not 0.
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(date)), zone).date();
}

// `hourOfDay`:00:00 on `date` in the zone. A time the clocks skip (a daylight-saving gap) gives the
// first moment after the gap; a time the clocks pass twice gives its first occurrence.
std::optional<double> atHour(QDate date, int hourOfDay, const QTimeZone &zone)
{
    if (!date.isValid() || !zone.isValid())
        return std::nullopt;
    const QTime wanted(hourOfDay, 0);
    // This is the wanted wall-clock reading taken as if it were UTC; subtracting a zone offset
    // turns it into a candidate instant.
    const qint64 wall = QDateTime(date, wanted, Qt::UTC).toSecsSinceEpoch();
    // Any offset in force that day is in force a day before or a day after it.
    const int before = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(qint64(wall - day), Qt::UTC));
    const int after = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(qint64(wall + day), Qt::UTC));
    std::optional<qint64> best;
    // A candidate counts only if it reads back as the wanted date and time. When both offsets pass
    // (the clocks showed that hour twice), the smaller instant is the first occurrence. When both
    // offsets are equal, the same candidate is simply tested twice.
    for (const int offset : {before, after}) {
        const qint64 candidate = wall - offset;
        const QDateTime back = QDateTime::fromSecsSinceEpoch(candidate, zone);
        if (back.date() == date && back.time() == wanted && (!best || candidate < *best))
            best = candidate;
    }
    if (best)
        return double(*best);
    // Neither candidate read back, so the hour falls in a gap. The transition just before the
    // old-offset instant (plus one second, so a transition exactly there still counts) is where
    // the clocks jump, which is the first moment after the gap.
    const QTimeZone::OffsetData gap =
        zone.previousTransition(QDateTime::fromSecsSinceEpoch(wall - before + 1, Qt::UTC));
    if (!gap.atUtc.isValid())
        return std::nullopt;
    return double(gap.atUtc.toSecsSinceEpoch());
}

// The first day after `today` that falls on the weekday.
QDate nextWeekday(QDate today, int weekday)
{
    // For example, on a Wednesday (3) looking for Saturday (6), (6 - 3 + 7) % 7 = 3 days ahead. On
    // a Saturday the result is 0, so a full week is added.
    const int ahead = (weekday - today.dayOfWeek() + 7) % 7;
    return today.addDays(ahead == 0 ? 7 : ahead);
}

struct DetailFormats {
    // ICU's factory functions can return null, and `presetItems` then leaves the row's detail
    // empty.
    explicit DetailFormats(const QString &localeID)
        : time(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale(localeID.toUtf8().constData()))),
          dateTime(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort,
                                                           icu::Locale(localeID.toUtf8().constData())))
    {
    }
    std::unique_ptr<icu::DateFormat> time;
    std::unique_ptr<icu::DateFormat> dateTime;
};

} // namespace

namespace SnoozeMenu {

QList<Choice> choices(double now, const SearchCalendar &calendar, const AppSettings &settings)
{
    const QTimeZone &zone = calendar.timeZone;
    const QDate today = localDate(now, zone);
    const int morning = int(settings.morningHour);
    QList<Choice> list;

    // For example, at 15:00 with laterTodayHours 3 this gives 18:00. It is offered only while it
    // stays on today's date.
    const double later = now + double(settings.laterTodayHours) * hour;
    const bool laterIsToday = localDate(later, zone) == today;
    if (laterIsToday)
        list.append({u"Later Today"_qs, later});

    // The evening must be more than 30 minutes after now, and more than 30 minutes after Later
    // Today unless Later Today was not offered. For example, at 15:00 with Later Today at 18:00
    // and the evening hour 18, the evening is dropped.
    if (const std::optional<double> evening = atHour(today, int(settings.eveningHour), zone);
        evening && *evening > now + eveningMargin && (*evening > later + eveningMargin || !laterIsToday))
        list.append({u"This Evening"_qs, *evening});

    if (const std::optional<double> tomorrow = atHour(today.addDays(1), morning, zone))
        list.append({u"Tomorrow Morning"_qs, *tomorrow});

    const int weekday = today.dayOfWeek();
    // The weekend starts an hour after the morning hour, capped at 23 so the QTime stays valid. On
    // a Saturday the next Saturday is a week away, and on a Sunday it is six days away, so both
    // are labelled "Next Weekend".
    if (const std::optional<double> weekend = atHour(nextWeekday(today, saturday), std::min(morning + 1, 23), zone))
        list.append({weekday == saturday || weekday == sunday ? u"Next Weekend"_qs : u"This Weekend"_qs, *weekend});

    // Next Week is dropped when another preset already lands on that Monday; on a Sunday, for
    // example, Tomorrow Morning falls on that day.
    if (const std::optional<double> nextWeek = atHour(nextWeekday(today, monday), morning, zone)) {
        const QDate nextWeekDay = localDate(*nextWeek, zone);
        const bool taken = std::any_of(list.cbegin(), list.cend(),
                                       [&](const Choice &choice) { return localDate(choice.date, zone) == nextWeekDay; });
        if (!taken)
            list.append({u"Next Week"_qs, *nextWeek});
    }

    // A stable sort keeps the building order for presets with equal times.
    std::stable_sort(list.begin(), list.end(), [](const Choice &a, const Choice &b) { return a.date < b.date; });
    return list;
}

QList<DropItem> presetItems(double now, const AppSettings &settings, const std::function<void(double)> &choose,
                            const LocaleCalendar &calendar)
{
    const DetailFormats &formats = LocaleCalendar::formatsFor<DetailFormats>(calendar.localeID());
    QList<DropItem> rows;
    for (const Choice &choice : choices(now, calendar.calendar(), settings)) {
        DropItem row{DropItem::Kind::action, choice.title};
        // The detail shows the time alone only when the preset falls on the same calendar day as
        // now.
        const bool today = calendar.day(choice.date) == calendar.day(now);
        const icu::DateFormat *format = today ? formats.time.get() : formats.dateTime.get();
        if (format)
            row.detail = calendar.format(*format, choice.date);
        // `choose` and the date are copied into the action, so a row does not depend on this
        // call's locals.
        row.action = [choose, date = choice.date] { choose(date); };
        rows.append(std::move(row));
    }
    return rows;
}

QList<DropItem> items(const QList<QString> &ids, MailStore &store, const LocaleCalendar &calendar)
{
    // The ids are copied but the store is captured by reference, so the rows must be run only
    // while the store lives.
    return presetItems(store.clock().now(), store.settings(), [&store, ids](double date) { store.snooze(ids, date); },
                       calendar);
}

void quickSnooze(MailStore &store, const SearchCalendar &calendar)
{
    const QList<Choice> list = choices(store.clock().now(), calendar, store.settings());
    for (const Choice &choice : list) {
        // The preset is found by its title. nullopt asks the store to snooze its usual targets.
        if (choice.title == u"Tomorrow Morning") {
            store.snooze(std::nullopt, choice.date);
            return;
        }
    }
}

} // namespace SnoozeMenu
