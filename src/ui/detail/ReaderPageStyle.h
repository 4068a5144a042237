#pragma once

#include "ReaderPageColors.h"

#include <QString>

// The reader page's stylesheet: theme variables from the colours, then the fixed rules. Only the code
// card and the new-sender banner differ between light and dark pages.
namespace ReaderPageStyle {

QString css(const ReaderPageColors &colors);
// The interface's typeface (the kit's fonts), for the page's own text and plain-text mail, so a name
// reads the same in the list and in the reader. HTML mail keeps the fonts it names.
QString fontStack();

} // namespace ReaderPageStyle
