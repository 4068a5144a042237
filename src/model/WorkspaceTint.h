/*
 * Declares the nine workspace tints, the names table `EnumCases` holds for them with numeric raw
 * values, and a `qHash` built on `hashEnum`.
 */
#pragma once

#include "EnumCases.h"

// Workspace tints; stored as their position (0 to 8), not as text.
enum class WorkspaceTint {
    blue,
    green,
    orange,
    purple,
    pink,
    teal,
    red,
    yellow,
    // Because the position is what is kept, a new tint goes after this one; reordering would
    // change which tint existing data names.
    graphite,
};

template <>
struct EnumCases<WorkspaceTint> {
    static constexpr std::array<std::string_view, 9> names{"blue", "green", "orange", "purple", "pink", "teal", "red", "yellow", "graphite"};
    static constexpr bool numericRawValue = true;
    static constexpr const char *typeName = "WorkspaceTint";
};

inline size_t qHash(WorkspaceTint value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
