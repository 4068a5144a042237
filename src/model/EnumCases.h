#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

// One table per enumeration gives its raw values; every conversion between an enumeration and
// its stored form goes through the functions below, so no enumeration carries a switch of its own.
//
// A specialisation declares, in case order:
//   static constexpr std::array<std::string_view, N> names{...};   // case names (ASCII)
//   static constexpr bool numericRawValue = false;                 // true: the raw value is the position
//   static constexpr const char *typeName = "...";                 // for decoding errors
template <typename E>
struct EnumCases;

template <typename E>
concept TabledEnum = std::is_enum_v<E> && requires {
    EnumCases<E>::names;
    EnumCases<E>::numericRawValue;
    EnumCases<E>::typeName;
};

template <TabledEnum E>
constexpr std::size_t enumCaseCount()
{
    return EnumCases<E>::names.size();
}

template <TabledEnum E>
constexpr std::size_t enumPosition(E value)
{
    return static_cast<std::size_t>(value);
}

// The case name, also the text raw value of a text-valued enumeration.
template <TabledEnum E>
constexpr std::string_view caseName(E value)
{
    const auto position = enumPosition(value);
    return position < enumCaseCount<E>() ? EnumCases<E>::names[position] : std::string_view();
}

template <TabledEnum E>
QString rawValue(E value)
{
    const std::string_view name = caseName(value);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

template <TabledEnum E>
constexpr std::int64_t rawNumber(E value)
{
    return std::int64_t(enumPosition(value));
}

// Exact, case-sensitive match of a case name; nothing for any other text.
template <TabledEnum E>
constexpr std::optional<E> enumFromName(std::string_view text)
{
    for (std::size_t i = 0; i < enumCaseCount<E>(); ++i) {
        if (EnumCases<E>::names[i] == text)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <TabledEnum E>
std::optional<E> enumFromRawValue(QStringView text)
{
    if (text.size() > 64)
        return std::nullopt;
    for (std::size_t i = 0; i < enumCaseCount<E>(); ++i) {
        const std::string_view name = EnumCases<E>::names[i];
        if (text == QLatin1StringView(name.data(), qsizetype(name.size())))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template <TabledEnum E>
constexpr std::optional<E> enumFromNumber(std::int64_t number)
{
    if (number < 0 || std::uint64_t(number) >= enumCaseCount<E>())
        return std::nullopt;
    return static_cast<E>(number);
}

template <TabledEnum E>
QList<E> allCases()
{
    QList<E> cases;
    cases.reserve(qsizetype(enumCaseCount<E>()));
    for (std::size_t i = 0; i < enumCaseCount<E>(); ++i)
        cases.append(static_cast<E>(i));
    return cases;
}

// Text-valued enumerations hash as their raw text, numeric ones as their number.
template <TabledEnum E>
size_t hashEnum(E value, size_t seed = 0)
{
    if constexpr (EnumCases<E>::numericRawValue) {
        return qHash(rawNumber(value), seed);
    } else {
        // Widened on the stack so the hash equals that of the raw value as a QString.
        const std::string_view name = caseName(value);
        std::array<char16_t, 64> wide{};
        const std::size_t length = std::min(name.size(), wide.size());
        for (std::size_t i = 0; i < length; ++i)
            wide[i] = char16_t(name[i]);
        return qHash(QStringView(wide.data(), qsizetype(length)), seed);
    }
}
