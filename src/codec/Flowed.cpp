/*
 * Unwraps format=flowed text line by line. A line that ends in a space joins the next line, every
 * other line keeps its break, and a CR before the LF is dropped.
 */
#include "Flowed.h"

namespace Flowed {

QString unwrap(const QString &text, bool delsp)
{
    QString out;
    out.reserve(text.size() + 1);
    qsizetype start = 0;
    for (;;) {
        qsizetype end = text.indexOf(u'\n', start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        QStringView line = QStringView(text).mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // RFC 3676 4.3: the signature separator "-- " is never flowed.
        if (line.endsWith(u' ') && line != u"-- ") {
            // With delsp, "ab " followed by "cd" becomes "abcd"; without it, the result is "ab
            // cd".
            out.append(delsp ? line.chopped(1) : line);
        } else {
            out.append(line);
            out.append(u'\n');
        }
        if (last)
            break;
        start = end + 1;
    }
    return out;
}

} // namespace Flowed
