#pragma once

#include "EnumCases.h"

// The form of AI summaries.
enum class SummaryKind {
    short_, // "short" is a C++ keyword; the raw value is still "short"
    detailed,
    points,
};

template <>
struct EnumCases<SummaryKind> {
    static constexpr std::array<std::string_view, 3> names{"short", "detailed", "points"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "SummaryKind";
};

inline size_t qHash(SummaryKind value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
