#include "SmartInboxController.h"

#include "AppSettings.h"

bool SmartInboxController::countsAsUnread(int category) const
{
    return settings().countUnreadIn.contains(InboxCategory(category));
}

void SmartInboxController::setCountsAsUnread(int category, bool on)
{
    const InboxCategory chosen = InboxCategory(category);
    changeSettings([&](AppSettings &s) {
        if (on)
            s.countUnreadIn.append(chosen);
        else
            s.countUnreadIn.removeAll(chosen);
    });
}
