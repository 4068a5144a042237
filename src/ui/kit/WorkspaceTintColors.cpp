/*
 * Looks up a tint's two colours in a nine-row table indexed by the tint. ink reads the first
 * colour; ground reads the second in the light appearance and builds a translucent ink in the dark
 * one.
 */
#include "WorkspaceTintColors.h"

#include "ColorPairTable.h"

namespace {

// Per tint: the ink and the light appearance's ground.
std::array<QColor, 2> colorsOf(WorkspaceTint tint)
{
    // The tint indexes this table, so the rows follow WorkspaceTint's values, and accountTint's
    // modulus matches its nine rows.
    static constexpr ColorPairTable<WorkspaceTint, 9> table({{
        {0x2F7AE5, 0xE2F0FD},
        {0x3E9E29, 0xE2F7DB},
        {0xDB7424, 0xFCEEDC},
        {0x8E4FD8, 0xEFE5FB},
        {0xD6457E, 0xFBE4EE},
        {0x1B9AAA, 0xDDF3F5},
        {0xD93A3A, 0xFBE2E2},
        {0xB98900, 0xFAF0CF},
        {0x4A4A4A, 0xEBEBEB},
    }});
    return table[tint];
}

} // namespace

namespace WorkspaceTintColors {

WorkspaceTint accountTint(std::int64_t colorIndex)
{
    // C++ % keeps the dividend's sign. For example, 10 gives 1, −4 gives −4 and so blue, and −9
    // gives 0, the first tint.
    const std::int64_t remainder = colorIndex % 9;
    return remainder < 0 ? WorkspaceTint::blue : WorkspaceTint(remainder);
}

QColor ink(WorkspaceTint tint)
{
    return colorsOf(tint)[0];
}

QColor ground(WorkspaceTint tint, bool dark)
{
    if (!dark)
        return colorsOf(tint)[1];
    QColor c = colorsOf(tint)[0];
    // A copy of the ink with only its alpha changed, so the dark ground shows whatever lies
    // beneath it.
    c.setAlphaF(0.22f);
    return c;
}

} // namespace WorkspaceTintColors
