#pragma once

#include "InboxCategory.h"
#include "ListFilter.h"
#include "MailboxSelection.h"

#include <QString>

// What fills the list area when the list has no rows: why it is empty, and what to try.
struct EmptyListState {
    QString title;
    QString icon;
    QString hint;
    // Only in the VIPs mailbox: how to add one.
    QString vipHint;

    static EmptyListState of(bool searchActive, const QString &searchText, ListFilter filter,
                             const MailboxSelection &selection, bool allTabs, InboxCategory category);

    friend bool operator==(const EmptyListState &, const EmptyListState &) = default;
};
