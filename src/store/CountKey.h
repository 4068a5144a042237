#pragma once

#include "InboxCategory.h"
#include "MailboxSelection.h"

#include <QHash>
#include <QString>

#include <optional>

// The key a count is cached under: a selection, narrowed to one tab or one folder.
struct CountKey {
    MailboxSelection selection;
    std::optional<InboxCategory> category;
    std::optional<QString> folder;

    friend bool operator==(const CountKey &, const CountKey &) = default;
    friend size_t qHash(const CountKey &key, size_t seed = 0)
    {
        seed = qHash(key.selection, seed);
        seed = qHash(key.category ? int(*key.category) : -1, seed);
        return qHash(key.folder.value_or(u"-"_qs), seed);
    }
};
