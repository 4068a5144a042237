/*
 * Lists the main window's sections, pairs each case with its string name in declaration order, and
 * hashes values through hashEnum so Qt hash containers accept them.
 */
#pragma once

#include "EnumCases.h"

// The section the main window shows.
enum class RailSection {
    mail,
    contacts,
    notes,
    templates,
};

template <>
struct EnumCases<RailSection> {
    static constexpr std::array<std::string_view, 4> names{"mail", "contacts", "notes", "templates"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "RailSection";
};

inline size_t qHash(RailSection value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
