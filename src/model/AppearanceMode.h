/*
 * Gives the appearance setting's three cases their stored names, listed in case order.
 */
#pragma once

#include "EnumCases.h"

// Light, dark, or following the system.
enum class AppearanceMode {
    light,
    dark,
    system,
};

template <>
struct EnumCases<AppearanceMode> {
    static constexpr std::array<std::string_view, 3> names{"light", "dark", "system"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "AppearanceMode";
};

// Hashes like the case's name as text.
inline size_t qHash(AppearanceMode value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
