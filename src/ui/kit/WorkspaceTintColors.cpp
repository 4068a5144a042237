#include "WorkspaceTintColors.h"

#include <array>

namespace {

struct TintColors {
    QColor ink;
    QColor lightGround;
};

const TintColors &colorsOf(WorkspaceTint tint)
{
    static const std::array<TintColors, 9> table{{
        {QColor(47, 122, 229), QColor(226, 240, 253)},
        {QColor(62, 158, 41), QColor(226, 247, 219)},
        {QColor(219, 116, 36), QColor(252, 238, 220)},
        {QColor(142, 79, 216), QColor(239, 229, 251)},
        {QColor(214, 69, 126), QColor(251, 228, 238)},
        {QColor(27, 154, 170), QColor(221, 243, 245)},
        {QColor(217, 58, 58), QColor(251, 226, 226)},
        {QColor(185, 137, 0), QColor(250, 240, 207)},
        {QColor(74, 74, 74), QColor(235, 235, 235)},
    }};
    return table[size_t(tint)];
}

} // namespace

namespace WorkspaceTintColors {

QColor ink(WorkspaceTint tint)
{
    return colorsOf(tint).ink;
}

QColor ground(WorkspaceTint tint, bool dark)
{
    if (!dark)
        return colorsOf(tint).lightGround;
    QColor c = colorsOf(tint).ink;
    c.setAlphaF(0.22f);
    return c;
}

} // namespace WorkspaceTintColors
