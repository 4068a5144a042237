/*
 * Writes one elapsed-time line to standard error per call, only when the environment switch is on,
 * so timing costs nothing otherwise.
 */
#include "SyncTiming.h"

#include <cstdio>

namespace SyncTiming {

bool on()
{
    // Read once per process: changing the variable after the first call has no effect.
    static const bool value = qgetenv("WRENFIELD_SYNC_TIMING") == "1";
    return value;
}

void note(const QString &label, const QElapsedTimer &start)
{
    if (!on())
        return;
    // Nanoseconds over 1e6 gives milliseconds with fractions, which the format rounds to whole
    // numbers.
    const double milliseconds = double(start.nsecsElapsed()) / 1e6;
    const QByteArray line = QString::asprintf("sync %7.0f ms  ", milliseconds).toUtf8() + label.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

} // namespace SyncTiming
