/*
 * Lists where the sidebar places accounts, pairs each case with its string name in declaration
 * order, and hashes values through hashEnum for Qt hash containers.
 */
#pragma once

#include "EnumCases.h"

// Where the accounts sit in the sidebar.
enum class SidebarAccountsStyle {
    section,
    underAllInboxes,
};

template <>
struct EnumCases<SidebarAccountsStyle> {
    static constexpr std::array<std::string_view, 2> names{"section", "underAllInboxes"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "SidebarAccountsStyle";
};

inline size_t qHash(SidebarAccountsStyle value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
