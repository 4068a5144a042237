#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one error of the IMAP and SMTP clients and of the byte stream under them. The text the user
// sees is errorDescription(); payload texts are already in the user's language.
class MailError : public std::exception {
public:
    enum class Kind { connect, auth, tokenRefused, server, protocolError, closed, timeout, cancelled };

    MailError(Kind kind, QString text = {});

    static MailError connect(const QString &text) { return {Kind::connect, text}; }
    static MailError auth(const QString &text) { return {Kind::auth, text}; }
    static MailError tokenRefused(const QString &text) { return {Kind::tokenRefused, text}; }
    static MailError server(const QString &text) { return {Kind::server, text}; }
    static MailError protocolError(const QString &text) { return {Kind::protocolError, text}; }
    // A refusal that came with the end of the session (an untagged BYE): the connection is gone
    // whatever the text says, e.g. Dovecot's "Server shutting down.".
    static MailError sessionEnded(const QString &text)
    {
        MailError e(Kind::server, text);
        e.endedSession = true;
        return e;
    }
    static MailError closed() { return {Kind::closed}; }
    static MailError timeout() { return {Kind::timeout}; }
    static MailError cancelled() { return {Kind::cancelled}; }

    Kind kind;
    QString text;
    bool endedSession = false;

    QString errorDescription() const;
    // The user's sentence for whatever an operation threw, the one rule for every caller: a MailError's
    // description, another exception's text (sign-in and keychain errors carry their sentence there),
    // else that of a closed connection.
    static QString describe(std::exception_ptr error);
    const char *what() const noexcept override { return utf8.constData(); }

    bool operator==(const MailError &other) const { return kind == other.kind && text == other.text; }

private:
    QByteArray utf8;
};
