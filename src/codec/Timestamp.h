#pragma once

#include <QDateTime>

// Points in time as the records store them: seconds since 1970-01-01 UTC, as a double.
namespace Timestamp {

// The wall clock, moved by setShift.
double now();
// Moves what now() answers by `seconds` from here on, for the whole process. The picture mode sets the
// time of day with it, so that a scene shows the same greeting and times at whatever hour it is taken.
void setShift(double seconds);
double fromDateTime(const QDateTime &dateTime);
QDateTime toDateTime(double seconds);

} // namespace Timestamp
