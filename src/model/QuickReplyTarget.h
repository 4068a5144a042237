/*
 * Lists whom a quick reply addresses, names each case in declaration order, and hashes values
 * through hashEnum for Qt hash containers.
 */
#pragma once

#include "EnumCases.h"

// Whom a quick reply goes to.
enum class QuickReplyTarget {
    everyone,
    sender,
};

template <>
struct EnumCases<QuickReplyTarget> {
    static constexpr std::array<std::string_view, 2> names{"everyone", "sender"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "QuickReplyTarget";
};

inline size_t qHash(QuickReplyTarget value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
