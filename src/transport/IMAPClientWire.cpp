#include "IMAPClient.h"

#include "MailError.h"

// The wire forms of the client: pure functions, no I/O.

QString IMAPClient::quoted(const QString &value)
{
    QString escaped = value;
    escaped.replace(u"\\"_qs, u"\\\\"_qs);
    escaped.replace(u"\""_qs, u"\\\""_qs);
    return u'"' + escaped + u'"';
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

