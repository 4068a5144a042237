/*
 * Lists the remote-picture loading modes, names each case in declaration order, and hashes values
 * through hashEnum so they can key Qt hash containers.
 */
#pragma once

#include "EnumCases.h"

// Which remote pictures in mail load.
enum class PictureMode {
    blockTrackers,
    askFirst,
    loadAll,
};

template <>
struct EnumCases<PictureMode> {
    static constexpr std::array<std::string_view, 3> names{"blockTrackers", "askFirst", "loadAll"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "PictureMode";
};

inline size_t qHash(PictureMode value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
