#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Reading a model's answer that was asked for as JSON. Models wrap JSON in prose or code fences, or
// ignore the request altogether: an answer that is not the asked-for JSON falls back to plain text
// and is never an error.
namespace AIAnswerText {

// The object from the answer's first "{" to its last "}"; none when there is no such object.
std::optional<QJsonObject> jsonObject(const QString &answer);

struct Draft {
    QString subject;
    QString body;
};
// {"subject", "body"}; plain text becomes the body with an empty subject.
Draft draft(const QString &answer);

// {"replies": [...]}, at most three; otherwise the answer's lines without list marks.
QStringList suggestions(const QString &answer);

} // namespace AIAnswerText
