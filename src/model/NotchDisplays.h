/*
 * Lists the displays that can show sign-in code alerts, names each case in declaration order, and
 * hashes values through hashEnum for Qt hash containers.
 */
#pragma once

#include "EnumCases.h"

// The displays that show sign-in code alerts.
enum class NotchDisplays {
    every,
    builtIn,
    external,
};

template <>
struct EnumCases<NotchDisplays> {
    static constexpr std::array<std::string_view, 3> names{"every", "builtIn", "external"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "NotchDisplays";
};

inline size_t qHash(NotchDisplays value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
