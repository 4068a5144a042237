#pragma once

#include "SmartBox.h"

#include <QString>

#include <cstdint>

// How a smart box is shown: the sidebar row, the icon rail, the list title and the settings pane all use
// these. The box's id is its raw value.

// "Waiting on Others", "Codes & Links" …
QString title(SmartBox box);

// The box's picture in the application's icon set.
QString icon(SmartBox box);

// 24-bit sRGB, opacity 1.
std::uint32_t color(SmartBox box);
