#pragma once

#include "InboxCategory.h"
#include "ListFilter.h"
#include "MailboxSelection.h"

#include <QString>

#include <optional>

// What fills the list area when the list has no rows: why it is empty, and what to try.
struct EmptyListState {
    QString title;
    QString icon;
    QString hint;
    // Only in the VIPs mailbox: how to add one.
    QString vipHint;

    // `loadFailure`: why the folder shown, never loaded from its server, could not be loaded now.
    static EmptyListState of(bool searchActive, const QString &searchText, ListFilter filter,
                             const MailboxSelection &selection, bool allTabs, InboxCategory category,
                             const std::optional<QString> &loadFailure);

    friend bool operator==(const EmptyListState &, const EmptyListState &) = default;
};
