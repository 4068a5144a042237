#pragma once

#include <QString>

// How long ago a date was, in words ("now", "3 minutes ago", "yesterday", "in 2 hours"): the largest
// whole unit from years down to seconds, written by the locale's long relative forms, with the named
// form where the locale has one. Dates are seconds since 1970.
namespace RelativeDate {

// Against `now` in the locale `localeID` (an ICU id); empty for a date that is not finite.
QString named(double date, double now, const QString &localeID);

} // namespace RelativeDate
