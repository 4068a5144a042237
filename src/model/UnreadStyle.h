#pragma once

#include "EnumCases.h"

// How an unread row stands out in the message list.
enum class UnreadStyle {
    dot,
    dotAndHighlight,
    highlightBar,
};

template <>
struct EnumCases<UnreadStyle> {
    static constexpr std::array<std::string_view, 3> names{"dot", "dotAndHighlight", "highlightBar"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "UnreadStyle";
};

inline size_t qHash(UnreadStyle value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
