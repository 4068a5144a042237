/*
 * Pulls structured results out of a model's free-text answer. jsonObject cuts out and parses the
 * span from the first "{" to the last "}". draft and suggestions use that object when it has the
 * field they need, and otherwise fall back to the answer text itself.
 */
#include "AIAnswerText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr qsizetype maxSuggestions = 3;

bool isLeadingMark(QChar c)
{
    // Digits and spaces count here, so "1. Yes" and "- Yes" both become "Yes".
    return c == u'-' || c == u'•' || c == u'*' || c.isDigit() || c == u'.' || c == u')' || c == u' ' || c == u'"';
}

// Digits stay at the end of a line: "See you at 10" is a suggestion, not a list number.
bool isTrailingMark(QChar c)
{
    return c == u'.' || c == u')' || c == u' ' || c == u'"';
}

} // namespace

std::optional<QJsonObject> AIAnswerText::jsonObject(const QString &answer)
{
    const qsizetype open = answer.indexOf(u'{');
    const qsizetype close = answer.lastIndexOf(u'}');
    // Also covers "} ... {", where the last "}" comes before the first "{".
    if (open < 0 || close < open)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(open, close - open + 1).toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

AIAnswerText::Draft AIAnswerText::draft(const QString &answer)
{
    const std::optional<QJsonObject> object = jsonObject(answer);
    if (!object)
        return Draft{QString(), answer};
    const QJsonValue subject = object->value(u"subject"_qs);
    const QJsonValue body = object->value(u"body"_qs);
    // A body that is missing or not a string keeps the whole answer, JSON included.
    return Draft{subject.isString() ? subject.toString() : QString(), body.isString() ? body.toString() : answer};
}

QStringList AIAnswerText::suggestions(const QString &answer)
{
    if (const std::optional<QJsonObject> object = jsonObject(answer)) {
        const QJsonValue replies = object->value(u"replies"_qs);
        const QJsonArray array = replies.toArray();
        // One non-string element rejects the whole array, and the answer's lines are used instead.
        const bool strings = replies.isArray()
            && std::all_of(array.begin(), array.end(), [](const QJsonValue &value) { return value.isString(); });
        if (strings) {
            QStringList list;
            for (const QJsonValue value : array) {
                if (list.size() == maxSuggestions)
                    break;
                list << value.toString();
            }
            return list;
        }
    }
    QStringList lines;
    for (const QString &line : answer.split(u'\n', Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        qsizetype end = line.size();
        // Example: for ` 2) "Sounds good."` the start skips ` 2) "` and the end drops `."`,
        // leaving "Sounds good".
        while (start < end && isLeadingMark(line[start]))
            ++start;
        while (end > start && isTrailingMark(line[end - 1]))
            --end;
        // A line made only of marks is dropped and does not count toward the three.
        if (end > start)
            lines << line.mid(start, end - start);
        if (lines.size() == maxSuggestions)
            break;
    }
    return lines;
}
