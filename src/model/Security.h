/*
 * Lists the connection protection modes, names each case in declaration order, and hashes values
 * through hashEnum for Qt hash containers.
 */
#pragma once

#include "EnumCases.h"

// How a server connection is protected.
enum class Security {
    tls,
    starttls,
    none,
};

template <>
struct EnumCases<Security> {
    static constexpr std::array<std::string_view, 3> names{"tls", "starttls", "none"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "Security";
};

inline size_t qHash(Security value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
