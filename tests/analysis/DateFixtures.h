#pragma once

#include "LocaleCalendar.h"
#include "Timestamp.h"

#include <QDateTime>
#include <QTimeZone>

// A fixed clock, zone, first weekday and locale for the list-date tests.
namespace DateFixtures {

inline QTimeZone zone(const char *id)
{
    return QTimeZone(QByteArray(id));
}

// Seconds since 1970 of a wall-clock time in `zone`.
inline double at(int year, int month, int day, int hour, int minute, const QTimeZone &zone)
{
    return Timestamp::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), zone));
}

inline LocaleCalendar calendar(const QString &locale, const QTimeZone &zone, Qt::DayOfWeek firstWeekday = Qt::Monday)
{
    return LocaleCalendar(SearchCalendar{zone, firstWeekday}, locale);
}

} // namespace DateFixtures
