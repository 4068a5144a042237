#pragma once

#include <QString>
#include <QStringView>

// The white-space sets and case mapping shared by every text rule of the mail analysis.
namespace UnicodeText {

// Unicode space separators (Zs) and the tab.
bool isHorizontalSpace(char32_t c);

// Horizontal space plus U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isSpaceOrLineBreak(char32_t c);

// Trims horizontal white space only.
QString trimmedSpaces(QStringView text);

// Trims white space and line breaks.
QString trimmed(QStringView text);

// The default Unicode lower-case mapping (full mapping, no locale tailoring).
QString lowercased(QStringView text);

// Qt's lower-case mapping, without a copy when the text has no upper-case letter (addresses in the
// hot paths of list building mostly have none).
inline QString qtLowered(const QString &text)
{
    return text.isLower() ? text : text.toLower();
}

// Plain substring test of two already lower-cased texts; an empty needle matches nothing.
bool containsLowered(QStringView haystack, QStringView needle);

} // namespace UnicodeText
