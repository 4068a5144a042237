#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The error of the AI layer. Its description is the sentence the interface shows; it never holds an
// API key or any part of one.
class AIError : public std::exception {
public:
    enum class Kind {
        // The chosen AI cannot be used as configured: no key, no model, no address, not installed.
        unavailable,
        // The request was made (or its address was bad) and failed.
        http,
        // The provider setting is off.
        off,
        // The answer held no text.
        empty,
    };

    static AIError unavailable(QString sentence);
    static AIError http(QString sentence);
    static AIError off();
    static AIError empty();

    Kind kind() const { return m_kind; }
    QString description() const;
    const char *what() const noexcept override;

private:
    AIError(Kind kind, QString sentence);

    Kind m_kind;
    QString m_sentence;
    QByteArray m_what;
};
