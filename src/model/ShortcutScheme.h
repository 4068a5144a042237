/*
 * Lists the keyboard shortcut schemes, names each case in declaration order, and hashes values
 * through hashEnum for Qt hash containers.
 */
#pragma once

#include "EnumCases.h"

// The keyboard shortcut scheme.
enum class ShortcutScheme {
    app,
    gmail,
};

template <>
struct EnumCases<ShortcutScheme> {
    static constexpr std::array<std::string_view, 2> names{"app", "gmail"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "ShortcutScheme";
};

inline size_t qHash(ShortcutScheme value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
