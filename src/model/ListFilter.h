#pragma once

#include "EnumCases.h"

// The filter that narrows the message list inside the chosen mailbox.
enum class ListFilter {
    none,
    unread,
    attachments,
    needsReply,
    waiting,
    starred,
};

template <>
struct EnumCases<ListFilter> {
    static constexpr std::array<std::string_view, 6> names{"none", "unread", "attachments", "needsReply", "waiting", "starred"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "ListFilter";
};

inline size_t qHash(ListFilter value, size_t seed = 0)
{
    return hashEnum(value, seed);
}

// "All Mail", "Unread", "Only with Attachments" …
QString title(ListFilter filter);
