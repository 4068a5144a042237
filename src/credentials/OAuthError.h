#pragma once

#include "OAuthProvider.h"

#include <QByteArray>
#include <QString>

#include <exception>

// Every failure of sign-in and renewal, each with the sentence the user sees (errorDescription()).
class OAuthError : public std::exception {
public:
    enum class Kind {
        notConfigured,
        denied,
        listener,
        server,
        needsSignIn,
        adminApproval,
        rejected,
        unreachable,
        missingPermission,
        cancelled,
        timedOut,
        stateMismatch,
    };

    static OAuthError notConfigured(OAuthProvider provider);
    static OAuthError denied(const QString &text) { return {Kind::denied, text}; }
    static OAuthError listener(const QString &text) { return {Kind::listener, text}; }
    static OAuthError server(const QString &text) { return {Kind::server, text}; }
    static OAuthError needsSignIn(const QString &text) { return {Kind::needsSignIn, text}; }
    static OAuthError adminApproval(const QString &text) { return {Kind::adminApproval, text}; }
    static OAuthError rejected(const QString &code, const QString &message);
    static OAuthError unreachable(const QString &text) { return {Kind::unreachable, text}; }
    static OAuthError missingPermission(const QString &text) { return {Kind::missingPermission, text}; }
    static OAuthError cancelled() { return {Kind::cancelled}; }
    static OAuthError timedOut() { return {Kind::timedOut}; }
    static OAuthError stateMismatch() { return {Kind::stateMismatch}; }

    Kind kind;
    // notConfigured only.
    OAuthProvider provider = OAuthProvider::google;
    // The payload text; for `rejected` its message.
    QString text;
    // rejected only: the provider's error code.
    QString code;

    QString errorDescription() const;
    const char *what() const noexcept override { return m_utf8.constData(); }

    bool operator==(const OAuthError &other) const
    {
        return kind == other.kind && provider == other.provider && text == other.text && code == other.code;
    }

    // Whether a provider's refusal means the user has to sign in again.
    static bool endsSignIn(const QString &code, const QString &description);

private:
    OAuthError(Kind kind, QString text = {}, QString code = {}, OAuthProvider provider = OAuthProvider::google);

    QByteArray m_utf8;
};
