/*
 * Turns the model's answer text into a plan, then filters the plan's indexes against the candidate
 * list. read takes the JSON object out of the answer, keeps the string members it knows, and keeps
 * each index element that names a whole number. targets then keeps only indexes inside [0,
 * candidates), each once, in the model's order.
 */
#include "AssistantPlan.h"

#include "AIAnswerText.h"
#include "Regex.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Missing members and members of another type both give an empty string.
QString text(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    return value.isString() ? value.toString() : QString();
}

// JSON numbers arrive as doubles: an integral one counts, 1.5 does not. Beyond 2^53 a double no longer
// names one integer, and no candidate list comes near that.
std::optional<qint64> index(const QJsonValue &value)
{
    // This is 2^53; the same check also keeps the qint64 cast below within range.
    constexpr double exactLimit = 9'007'199'254'740'992.0;
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::trunc(number) != number || std::fabs(number) > exactLimit)
            return std::nullopt;
        return qint64(number);
    }
    // Text such as "3" or "-2" counts; " 3" or "3.0" does not, because the pattern needs digits
    // from start to end.
    static const Regex wholeNumber(uR"(^[+-]?[0-9]+$)"_qs);
    if (!value.isString() || !wholeNumber.contains(value.toString()))
        return std::nullopt;
    bool ok = false;
    // toLongLong still fails on a digit run too long for qint64, so such text is dropped like any
    // other non-number.
    const qint64 number = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

std::optional<AssistantPlan> AssistantPlan::read(const QString &answer)
{
    const std::optional<QJsonObject> object = AIAnswerText::jsonObject(answer);
    if (!object)
        return std::nullopt;
    AssistantPlan plan;
    if (const QJsonValue action = object->value(u"action"_qs); action.isString())
        plan.action = action.toString();
    for (const QJsonValue value : object->value(u"indexes"_qs).toArray()) {
        if (const std::optional<qint64> number = index(value))
            plan.indexes.append(*number);
    }
    plan.reply = text(*object, u"reply"_qs);
    plan.to = text(*object, u"to"_qs);
    plan.subject = text(*object, u"subject"_qs);
    plan.body = text(*object, u"body"_qs);
    return plan;
}

QList<qsizetype> AssistantPlan::targets(qsizetype candidates) const
{
    QList<qsizetype> taken;
    for (const qint64 number : indexes) {
        // With indexes [2, 7, 2, -1, 0] and 5 candidates this gives [2, 0]: 7 and -1 are out of
        // range and the second 2 is a repeat.
        if (number >= 0 && number < candidates && !taken.contains(qsizetype(number)))
            taken.append(qsizetype(number));
    }
    return taken;
}
