#include "IMAPClient.h"

#include "MailError.h"
#include "Tokenizer.h"

#include <limits>

// The wire forms of the client: pure functions, no I/O.

QString IMAPClient::quoted(const QString &value)
{
    QString escaped = value;
    escaped.replace(u"\\"_qs, u"\\\\"_qs);
    escaped.replace(u"\""_qs, u"\\\""_qs);
    return u'"' + escaped + u'"';
}

// literal = "{" number ["+"] "}" CRLF (RFC 3501, RFC 7888); anything else ends as plain text.
std::optional<qint64> IMAPClient::literalLength(const QByteArray &line)
{
    if (!line.endsWith('}'))
        return std::nullopt;
    const qsizetype open = line.lastIndexOf('{');
    if (open < 0)
        return std::nullopt;
    qsizetype end = line.size() - 1;
    if (end > open + 1 && line[end - 1] == '+')
        --end;
    if (end <= open + 1)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = open + 1; i < end; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        if (value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

IMAPResponse IMAPClient::responseFrom(QList<Segment> segments, const QString &kept)
{
    IMAPResponse response;
    if (segments.isEmpty())
        return response;
    const QByteArray &first = segments.constFirst().bytes;
    const qsizetype space = first.indexOf(' ');
    response.tag = QString::fromUtf8(space < 0 ? first : first.left(space));
    if (response.tag == u"+"_qs) {
        response.line = kept;
        return response;
    }
    // The tokens start after the tag: a text line is read from there rather than copied.
    const qsizetype start = space < 0 ? first.size() : space + 1;
    const bool startsWithText = segments.constFirst().kind == Segment::Kind::text;
    if (!startsWithText)
        segments.first().bytes = segments.constFirst().bytes.mid(start);
    Tokenizer tokenizer(std::move(segments));
    if (startsWithText)
        tokenizer.offset = start;
    response.tokens = tokenizer.parseAll();
    response.malformed = tokenizer.malformed();
    if (tokenizer.tooDeep())
        throw MailError::protocolError(u"lists nested more than %1 deep"_qs.arg(Tokenizer::maxDepth));
    const qsizetype keptSpace = kept.indexOf(u' ');
    response.line = keptSpace < 0 ? QString() : kept.mid(keptSpace + 1);
    return response;
}

// The counters of a STATUS answer, by upper-cased item name; MESSAGES must be there.
std::optional<IMAPClient::FolderStatus> IMAPClient::statusFromItems(const QHash<QString, QString> &items)
{
    const auto messages = items.constFind(u"MESSAGES"_qs);
    if (messages == items.constEnd())
        return std::nullopt;
    const auto exists = parseDecimal(*messages);
    if (!exists)
        return std::nullopt;
    return FolderStatus{*exists, parseUInt32(items.value(u"UIDVALIDITY"_qs)).value_or(0),
                        parseUInt32(items.value(u"UIDNEXT"_qs)).value_or(0),
                        parseUInt64(items.value(u"HIGHESTMODSEQ"_qs)).value_or(0)};
}

std::optional<IMAPClient::FolderStatus> IMAPClient::parseStatus(const QString &line)
{
    const qsizetype close = line.lastIndexOf(u')');
    if (close < 0)
        return std::nullopt;
    const qsizetype open = line.lastIndexOf(u'(', close);
    if (open < 0)
        return std::nullopt;
    const QStringList pieces = line.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts);
    QHash<QString, QString> items;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2)
        items.insert(pieces[i].toUpper(), pieces[i + 1]);
    return statusFromItems(items);
}

// status-response = "STATUS" SP mailbox SP "(" [status-att-list] ")": read from the tokens, so a
// long name or one sent as a literal does not hide the counters.
std::optional<IMAPClient::FolderStatus> IMAPClient::statusFromTokens(const QList<IMAPValue> &tokens)
{
    if (tokens.size() < 3 || !tokens[2].isList())
        return std::nullopt;
    const auto &list = tokens[2].elements();
    QHash<QString, QString> items;
    for (qsizetype i = 0; i + 1 < list.size(); i += 2) {
        const auto name = list[i].text();
        const auto value = list[i + 1].text();
        if (name && value)
            items.insert(name->toUpper(), *value);
    }
    return statusFromItems(items);
}

