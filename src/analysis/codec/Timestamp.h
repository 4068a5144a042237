#pragma once

#include <QDateTime>

// Points in time as the records store them: seconds since 1970-01-01 UTC, as a double.
namespace Timestamp {

double now();
double fromDateTime(const QDateTime &dateTime);
QDateTime toDateTime(double seconds);

} // namespace Timestamp
