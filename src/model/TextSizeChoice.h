/*
 * Declares the four text-size steps, the names table `EnumCases` holds for them, and a `qHash`
 * built on `hashEnum` so the choice can key Qt hash containers.
 */
#pragma once

#include "EnumCases.h"

// Text size steps, smallest first.
enum class TextSizeChoice {
    small,
    standard,
    large,
    extraLarge,
};

template <>
struct EnumCases<TextSizeChoice> {
    // One name per case, in the enum's declaration order.
    static constexpr std::array<std::string_view, 4> names{"small", "standard", "large", "extraLarge"};
    // False here, unlike `WorkspaceTint`, whose tints keep their position.
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "TextSizeChoice";
};

inline size_t qHash(TextSizeChoice value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
