#pragma once

#include "EnumCases.h"

// How an account signs in; the secret itself lives in the keychain.
enum class AuthKind {
    password,
    oauth2,
};

template <>
struct EnumCases<AuthKind> {
    static constexpr std::array<std::string_view, 2> names{"password", "oauth2"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "AuthKind";
};

inline size_t qHash(AuthKind value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
