#pragma once

#include "EnumCases.h"

// The part a folder plays for its account.
enum class FolderRole {
    inbox,
    sent,
    drafts,
    archive,
    spam,
    trash,
    all,
    flagged,
    snoozed,
    other,
};

template <>
struct EnumCases<FolderRole> {
    static constexpr std::array<std::string_view, 10> names{"inbox", "sent", "drafts", "archive", "spam", "trash", "all", "flagged", "snoozed", "other"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "FolderRole";
};

inline size_t qHash(FolderRole value, size_t seed = 0)
{
    return hashEnum(value, seed);
}

// The name shown for a role ("Inbox", "All Mail", "Starred" …).
QString title(FolderRole role);

// The role's picture in the application's icon set.
QString icon(FolderRole role);
