#include "AssistantGreeting.h"

#include <QDateTime>

#include <algorithm>

namespace AssistantGreeting {

QString text(int hour, const QList<Account> &accounts)
{
    const QString base = hour < 12 ? u"Good morning"_qs : hour < 17 ? u"Good afternoon"_qs : u"Good evening"_qs;
    if (accounts.isEmpty())
        return base;
    const auto real = std::find_if(accounts.cbegin(), accounts.cend(), [](const Account &a) { return !a.isDemo; });
    const Account &chosen = real != accounts.cend() ? *real : accounts.first();
    // Only the space splits: a name that starts with one gives no first name, and no other account is tried.
    const QString first = chosen.senderName.section(u' ', 0, 0);
    return first.isEmpty() ? base : base + u", "_qs + first;
}

int localHour(double now)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(now * 1000)).time().hour();
}

} // namespace AssistantGreeting
