#pragma once

#include <QString>

// RFC 2047 encoded words in header text.
namespace MIMEWords {

// Replaces every well-formed B or Q encoded word with its text; anything else stays as written.
QString decode(const QString &text);

// Text outside printable ASCII becomes UTF-8 B words; with `phrase`, ASCII text holding
// RFC 5322 specials is quoted instead.
QString encodeIfNeeded(const QString &text, bool phrase = false);

} // namespace MIMEWords
