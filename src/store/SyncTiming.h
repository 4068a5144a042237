#pragma once

#include <QElapsedTimer>
#include <QString>

// Optional timing lines of synchronisation on standard error, only when WRENFIELD_SYNC_TIMING is
// exactly "1".
namespace SyncTiming {

bool on();
// "sync %7.0f ms  <label>\n" with the milliseconds since `start`. Never fails.
void note(const QString &label, const QElapsedTimer &start);

} // namespace SyncTiming
