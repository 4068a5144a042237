#pragma once

#include "EnumCases.h"
#include "InboxCategory.h"
#include "MailboxSelection.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>

// Every unread count the sidebar, the rail and the tab bar show, filled together in one pass over
// the messages per data revision: they are all read after every change.
struct SidebarTally {
    using PerTab = std::array<int, enumCaseCount<InboxCategory>()>;
    std::int64_t rev = -1;
    // The moment the tally's memberships were judged at (snoozes, recent codes).
    double now = 0;
    std::array<int, size_t(MailboxSelection::Case::allTrash) + 1> unified{};
    QHash<QString, int> accountInbox;
    PerTab allInboxesTabs{};
    QHash<QString, PerTab> accountInboxTabs;
    QHash<std::pair<QString, QString>, int> folders;
};
