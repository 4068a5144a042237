#pragma once

#include "TextFormat.h"

#include <Qt>

// The formatting at the quick reply's selection, as its format bar shows it.
struct FormatState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    TextFormat::Family family = TextFormat::Family::system;
    // No horizontal flag is the natural alignment.
    Qt::Alignment alignment;

    friend bool operator==(const FormatState &, const FormatState &) = default;
};
