#pragma once

#include "WorkspaceTint.h"

#include <QColor>

#include <cstdint>

// The colours of a workspace tint, also used for account marks.
namespace WorkspaceTintColors {

// An account's tint: its colour index modulo 9 (the remainder keeps the index's sign), blue when negative.
WorkspaceTint accountTint(std::int64_t colorIndex);

// The strong colour.
QColor ink(WorkspaceTint tint);
// The pale background: a fixed light colour, or the ink at 22 % in the dark appearance.
QColor ground(WorkspaceTint tint, bool dark);

} // namespace WorkspaceTintColors
