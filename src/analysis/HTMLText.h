#pragma once

#include <QString>
#include <QStringView>

#include <limits>

// Conversions between the HTML and plain-text forms of a message body. Pure functions: no state, no failure.
namespace HTMLText {

inline constexpr qsizetype noLimit = std::numeric_limits<qsizetype>::max();

// Readable plain text of `html`, holding at most `limit` user-perceived characters before the final clean-up.
// Reading stops once the output reaches the limit, so a short preview of a long body reads little of it.
QString toText(QStringView html, qsizetype limit = noLimit);

// "&", "<", ">" and the double quote as character references ("&" first); apostrophes are left alone.
QString escape(QStringView text);

// An HTML fragment showing `text` line for line inside <div class="fc-plain">: lines quoted with ">" become
// nested block quotes, and web and mail addresses become links (http, https and mailto targets only).
QString fromText(QStringView text);

} // namespace HTMLText
