/*
 * Reads a response's kind from its tokens, and its bracketed code and human text from its kept
 * first line.
 */
#include "IMAPResponse.h"

QString IMAPResponse::kind() const
{
    if (tokens.isEmpty())
        return {};
    // A leading number marks data such as "* 23 EXISTS", whose tokens after the tag are 23 and
    // EXISTS, giving "EXISTS".
    if (tokens.size() >= 2 && tokens[0].toInt()) {
        if (const auto second = tokens[1].text())
            return second->toUpper();
    }
    if (const auto first = tokens[0].text())
        return first->toUpper();
    return {};
}

std::optional<std::pair<QString, QString>> IMAPResponse::code() const
{
    const qsizetype open = line.indexOf(u'[');
    if (open < 0)
        return std::nullopt;
    const qsizetype close = line.indexOf(u']', open + 1);
    if (close < 0)
        return std::nullopt;
    // "OK [UIDNEXT 4392] Predicted" gives ("UIDNEXT", "4392"); a code with no argument, such as
    // [READ-ONLY], gives an empty second part.
    const QStringView inner = QStringView(line).mid(open + 1, close - open - 1);
    qsizetype start = 0;
    while (start < inner.size() && inner[start] == u' ')
        ++start;
    const qsizetype space = inner.indexOf(u' ', start);
    if (space < 0)
        return std::pair(inner.mid(start).toString().toUpper(), QString());
    return std::pair(inner.mid(start, space - start).toString().toUpper(), inner.mid(space + 1).toString());
}

QString IMAPResponse::statusText() const
{
    // After a bracketed code, the text follows ']'. Otherwise it follows the first word, so "NO No
    // such mailbox" gives "No such mailbox".
    const qsizetype close = line.indexOf(u']');
    if (close >= 0 && line.contains(u'['))
        return line.mid(close + 1).trimmed();
    const qsizetype space = line.indexOf(u' ');
    if (space < 0)
        return line.trimmed();
    return line.mid(space + 1).trimmed();
}
