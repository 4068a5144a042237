#pragma once

#include "EnumCases.h"

#include <QString>

#include <optional>

// A case's title from a table of one title per case, in case order. The table's length must match the
// cases, so a case added later cannot go without a title.
template <TabledEnum E, std::size_t N>
QString caseTitle(E value, const char16_t *const (&titles)[N])
{
    static_assert(N == enumCaseCount<E>(), "one title per case");
    const std::size_t position = enumPosition(value);
    return position < N ? QString::fromUtf16(titles[position]) : QString();
}

// The same for a case as views pass it, by number; a number that is no case has no title.
template <TabledEnum E, std::size_t N>
QString caseTitle(int number, const char16_t *const (&titles)[N])
{
    const std::optional<E> value = enumFromNumber<E>(number);
    return value ? caseTitle(*value, titles) : QString();
}
