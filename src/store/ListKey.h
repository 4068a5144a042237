#pragma once

#include "InboxCategory.h"
#include "ListFilter.h"
#include "MailboxSelection.h"

#include <QString>

#include <cstdint>

// The key a list is cached under: the data revision and the view it was built for.
struct ListKey {
    std::int64_t rev = -1;
    MailboxSelection selection;
    InboxCategory category = InboxCategory::primary;
    bool allTabs = false;
    ListFilter filter = ListFilter::none;
    QString search;

    friend bool operator==(const ListKey &, const ListKey &) = default;
};
