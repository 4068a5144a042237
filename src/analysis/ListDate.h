#pragma once

#include "LocaleCalendar.h"

#include <QString>

#include <optional>

// The one date text of every list that shows a date beside an entry: the time for today, "Yesterday", the
// weekday two to six days back, month and day in the current year, else the short numeric date. Day
// boundaries are those of the calendar's time zone, not 24-hour spans.
namespace ListDate {

// Whether the user's locale writes hours on a 24-hour clock; decided once per process.
bool uses24h();

// Whether a locale's preferred hour pattern (CLDR skeleton "j") is a 24-hour one: it has no day period
// ("a"), or the locale gives none.
bool uses24h(const std::optional<QString> &hourPattern);

// Against the clock and the user's calendar.
QString list(double date);

// Against `now` in `calendar`. Empty only for a date no calendar can place (NaN, infinite, absurdly far).
QString list(double date, double now, const LocaleCalendar &calendar);

} // namespace ListDate
