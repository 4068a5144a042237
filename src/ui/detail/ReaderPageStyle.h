#pragma once

#include "ReaderPageColors.h"

#include <QString>

// The reader page's stylesheet: theme variables from the colours, then the fixed rules. Only the code
// card and the new-sender banner differ between light and dark pages.
namespace ReaderPageStyle {

QString css(const ReaderPageColors &colors);

} // namespace ReaderPageStyle
