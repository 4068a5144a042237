/*
 * Lists the four moments an opened message can be marked read and gives the shared enum helpers
 * their text names and type name, which hashing also uses.
 */
#pragma once

#include "EnumCases.h"

// When an opened message becomes read.
enum class MarkReadPolicy {
    immediately,
    afterDelay,
    onLeave,
    never,
};

template <>
struct EnumCases<MarkReadPolicy> {
    static constexpr std::array<std::string_view, 4> names{"immediately", "afterDelay", "onLeave", "never"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "MarkReadPolicy";
};

inline size_t qHash(MarkReadPolicy value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
