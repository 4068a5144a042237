#pragma once

#include "WorkspaceTint.h"

#include <QColor>

// The colours of a workspace tint, also used for account marks.
namespace WorkspaceTintColors {

// The strong colour.
QColor ink(WorkspaceTint tint);
// The pale background: a fixed light colour, or the ink at 22 % in the dark appearance.
QColor ground(WorkspaceTint tint, bool dark);

} // namespace WorkspaceTintColors
