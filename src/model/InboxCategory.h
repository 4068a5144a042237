/*
 * Declares the inbox tab enumeration and its name table for the JSON codec.
 */
#pragma once

#include "EnumCases.h"

// The smart-inbox tab of a message.
enum class InboxCategory {
    primary,
    updates,
    promotions,
    social,
};

template <>
struct EnumCases<InboxCategory> {
    // With numericRawValue false, the codec reads and writes these names as JSON strings, not
    // numbers.
    static constexpr std::array<std::string_view, 4> names{"primary", "updates", "promotions", "social"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "InboxCategory";
};

inline size_t qHash(InboxCategory value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
