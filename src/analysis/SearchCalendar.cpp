/*
 * Answers date questions for search scopes in the calendar's time zone. Each method converts the
 * seconds value to a date-time in `timeZone`, takes the calendar step there, and converts back.
 * Any invalid date-time along the way makes the result empty rather than a wrong number. Weeks and
 * months come back as half-open spans running from one local midnight to the midnight that starts
 * the next period.
 */
#include "SearchCalendar.h"

#include "Timestamp.h"

#include <QLocale>

namespace {

QDateTime local(const SearchCalendar &calendar, double date)
{
    return Timestamp::toDateTime(date).toTimeZone(calendar.timeZone);
}

std::optional<double> seconds(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return std::nullopt;
    return Timestamp::fromDateTime(dateTime);
}

// Midnight of a day; on a day whose midnight is skipped by a clock change, the first valid moment of it.
QDateTime midnight(QDate day, const QTimeZone &zone)
{
    return day.startOfDay(zone);
}

} // namespace

SearchCalendar SearchCalendar::current()
{
    return SearchCalendar{QTimeZone::systemTimeZone(), QLocale().firstDayOfWeek()};
}

std::optional<double> SearchCalendar::startOfDay(double date) const
{
    const QDateTime at = local(*this, date);
    if (!at.isValid())
        return std::nullopt;
    return seconds(midnight(at.date(), timeZone));
}

std::optional<double> SearchCalendar::addingDays(double date, int days) const
{
    const QDateTime at = local(*this, date);
    // QDateTime::addDays keeps the local wall-clock time. Across a clock change the result is
    // therefore 23 or 25 hours away per day, not a multiple of 86400 seconds.
    return at.isValid() ? seconds(at.addDays(days)) : std::nullopt;
}

std::optional<double> SearchCalendar::addingWeeks(double date, int weeks) const
{
    return addingDays(date, 7 * weeks);
}

std::optional<double> SearchCalendar::addingMonths(double date, int months) const
{
    const QDateTime at = local(*this, date);
    return at.isValid() ? seconds(at.addMonths(months)) : std::nullopt;
}

std::optional<SearchCalendar::Interval> SearchCalendar::week(double date) const
{
    const QDateTime at = local(*this, date);
    if (!at.isValid())
        return std::nullopt;
    // Counts the days back to the week's first day, wrapped into 0..6. Example: with weeks from
    // Monday (1), a Sunday (7) gives (7 - 1 + 7) % 7 = 6.
    const int back = (at.date().dayOfWeek() - int(firstWeekday) + 7) % 7;
    const QDate first = at.date().addDays(-back);
    const std::optional<double> start = seconds(midnight(first, timeZone));
    // The end is the next week's own midnight, not the start plus 7 × 86400. A week holding a
    // clock change therefore keeps its true length.
    const std::optional<double> end = seconds(midnight(first.addDays(7), timeZone));
    if (!start || !end)
        return std::nullopt;
    return Interval{*start, *end};
}

std::optional<SearchCalendar::Interval> SearchCalendar::month(double date) const
{
    const QDateTime at = local(*this, date);
    if (!at.isValid())
        return std::nullopt;
    // Builds the month from day 1 of the local date, and ends it at the midnight of day 1 of the
    // following month.
    const QDate first(at.date().year(), at.date().month(), 1);
    const std::optional<double> start = seconds(midnight(first, timeZone));
    const std::optional<double> end = seconds(midnight(first.addMonths(1), timeZone));
    if (!start || !end)
        return std::nullopt;
    return Interval{*start, *end};
}
