#pragma once

#include "EnumCases.h"

// The two identity providers the client signs in to with OAuth 2.0. The raw value is what stored
// tokens record.
enum class OAuthProvider {
    google,
    microsoft,
};

template <>
struct EnumCases<OAuthProvider> {
    static constexpr std::array<std::string_view, 2> names{"google", "microsoft"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "OAuthProvider";
};

inline size_t qHash(OAuthProvider value, size_t seed = 0)
{
    return hashEnum(value, seed);
}

// "Microsoft" for microsoft, "Google" otherwise: the name used wherever a message names the provider.
QString title(OAuthProvider provider);
