#pragma once

#include "Account.h"

#include <QList>
#include <QString>

// The assistant tab's greeting: the part of the day by the hour, and the first name of the first real
// account (a sample account only when there is no real one).
namespace AssistantGreeting {

// `hour` 0 to 23 on the user's clock.
QString text(int hour, const QList<Account> &accounts);
// The hour of `now` (seconds since 1970) in the local time zone.
int localHour(double now);

} // namespace AssistantGreeting
