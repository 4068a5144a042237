#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the model decided for a mailbox command over a numbered list of candidates. Read from the
// model's JSON answer; members that are missing or of another type take their empty value.
struct AssistantPlan {
    // "answer" when the answer named none.
    QString action = u"answer"_qs;
    // Every element that is an integer or a whole decimal number as text, in the model's order; not yet
    // checked against the candidate list.
    QList<qint64> indexes;
    QString reply;
    QString to;
    QString subject;
    QString body;

    // None when the answer holds no JSON object from its first "{" to its last "}".
    static std::optional<AssistantPlan> read(const QString &answer);
    // The indexes that name one of `candidates` messages, each once, in the model's order.
    QList<qsizetype> targets(qsizetype candidates) const;
};
