#pragma once

#include "EnumCases.h"

// The smart boxes of the sidebar; the raw value is also the box's id.
enum class SmartBox {
    waiting,
    codes,
    security,
    receipts,
    travel,
    newsletters,
    promotions,
    social,
    updates,
};

template <>
struct EnumCases<SmartBox> {
    static constexpr std::array<std::string_view, 9> names{"waiting", "codes", "security", "receipts", "travel", "newsletters", "promotions", "social", "updates"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "SmartBox";
};

inline size_t qHash(SmartBox value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
