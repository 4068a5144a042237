#pragma once

#include <QColor>
#include <QString>

class MailStore;

// The footer's status line and its dot, from the store's sync phases, update times and accounts.
namespace SyncLine {

// Amber when some sync state is an error and a real (non-sample) account exists; green otherwise.
QColor statusColor(const MailStore &store);
// The line at `now` (seconds since 1970): checking, offline, an unreachable account, else how long
// ago the newest update was. A time after `now` reads "Updated just now".
QString line(const MailStore &store, double now);

} // namespace SyncLine
