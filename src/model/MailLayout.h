/*
 * Lists the main window's four layouts and gives the shared enum helpers their text names and type
 * name; hashing goes through those helpers too.
 */
#pragma once

#include "EnumCases.h"

// The arrangement of the main window.
enum class MailLayout {
    columns,
    wide,
    compact,
    focus,
};

template <>
struct EnumCases<MailLayout> {
    static constexpr std::array<std::string_view, 4> names{"columns", "wide", "compact", "focus"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "MailLayout";
};

inline size_t qHash(MailLayout value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
