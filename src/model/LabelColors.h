#pragma once

#include <array>
#include <cstdint>

// The preset label colours (24-bit sRGB), offered by the label menus and handed out in turn to
// labels created without a colour.
namespace LabelColors {

inline constexpr std::array<std::uint32_t, 9> all{0x0A84FF, 0x30A46C, 0xD9A400, 0xEF4444, 0x8B5CF6,
                                                  0xEC4899, 0x14B8A6, 0xF97316, 0x64748B};

// The colour of a new label when `existingLabels` labels exist before it.
constexpr std::uint32_t forNewLabel(std::size_t existingLabels)
{
    return all[existingLabels % all.size()];
}

} // namespace LabelColors
