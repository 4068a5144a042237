#pragma once

#include <QByteArray>
#include <QString>

// One piece of an outgoing command: text written as UTF-8, or bytes written as an IMAP literal.
struct CommandPart {
    enum class Kind { text, literal };

    static CommandPart text(QString text) { return {Kind::text, std::move(text), {}}; }
    static CommandPart literal(QByteArray bytes) { return {Kind::literal, {}, std::move(bytes)}; }

    Kind kind = Kind::text;
    QString textValue;
    QByteArray bytes;

    bool operator==(const CommandPart &) const = default;
};
