/*
 * Converts between QDateTime and double seconds since the epoch, and adds a process-wide shift,
 * held in an atomic, to the current time.
 */
#include "Timestamp.h"

#include <atomic>
#include <cmath>

namespace {

std::atomic<double> shift{0};

} // namespace

namespace Timestamp {

double now()
{
    return fromDateTime(QDateTime::currentDateTimeUtc()) + shift.load(std::memory_order_relaxed);
}

void setShift(double seconds)
{
    shift.store(seconds, std::memory_order_relaxed);
}

double fromDateTime(const QDateTime &dateTime)
{
    return double(dateTime.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime toDateTime(double seconds)
{
    if (!std::isfinite(seconds))
        return {};
    // This rounds to the nearest millisecond, so 1.0004 gives 1000 ms; a non-finite value gives an
    // invalid QDateTime.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

} // namespace Timestamp
