/*
 * Converts between QDateTime and the records' double seconds, with milliseconds as the shared
 * unit.
 */
#include "Timestamp.h"

#include <cmath>

namespace Timestamp {

double now()
{
    return fromDateTime(QDateTime::currentDateTimeUtc());
}

double fromDateTime(const QDateTime &dateTime)
{
    return double(dateTime.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime toDateTime(double seconds)
{
    // NaN or infinite seconds give an invalid QDateTime.
    if (!std::isfinite(seconds))
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

} // namespace Timestamp
