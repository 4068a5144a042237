#pragma once

#include "EnumCases.h"

// The mail service an account belongs to.
enum class ProviderKind {
    gmail,
    outlook,
    microsoft365,
    icloud,
    yahoo,
    aol,
    fastmail,
    zoho,
    proton,
    imap,
};

template <>
struct EnumCases<ProviderKind> {
    static constexpr std::array<std::string_view, 10> names{"gmail", "outlook", "microsoft365", "icloud", "yahoo", "aol", "fastmail", "zoho", "proton", "imap"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "ProviderKind";
};

inline size_t qHash(ProviderKind value, size_t seed = 0)
{
    return hashEnum(value, seed);
}

// The display name of a provider ("Gmail" … "Any IMAP").
QString title(ProviderKind provider);
