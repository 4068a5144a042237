#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One message the reader page posts, after checking: a known act, the string id, and the fields that act
// carries with their types (numbers as numbers, everything else as strings). Anything else is dropped:
// the page's script is ours, but the object crosses from the web engine.
struct ReaderPageMessage {
    QString act;
    QString id;
    // The act's own fields, checked; nothing else.
    QJsonObject fields;

    static std::optional<ReaderPageMessage> from(const QJsonObject &posted);

    double number(QStringView name) const { return fields.value(name).toDouble(); }
    QString text(QStringView name) const { return fields.value(name).toString(); }
};
