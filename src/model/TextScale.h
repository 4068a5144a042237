#pragma once

#include "TextSizeChoice.h"

// The factor by which the chosen text size scales the interface's text.
inline double textScale(TextSizeChoice size)
{
    switch (size) {
    case TextSizeChoice::small: return 0.92;
    case TextSizeChoice::standard: return 1.0;
    case TextSizeChoice::large: return 1.1;
    case TextSizeChoice::extraLarge: return 1.22;
    }
    return 1.0;
}
