#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

#include "ProviderKind.h"

// Microsoft signed the user in but will not open the mailbox over IMAP. Replaces the token
// refusal with guidance the user can act on.
class MicrosoftIMAPAccessError : public std::exception {
public:
    explicit MicrosoftIMAPAccessError(QString diagnostic);

    // Nothing unless the host is Microsoft 365's IMAP host and the reply is one of the known refusals.
    static std::optional<MicrosoftIMAPAccessError> make(const QString &serverReply, const QString &host,
                                                        bool duringSignIn);

    QString diagnostic;

    static QString errorDescription();
    static QString recoverySteps(ProviderKind kind);
    static const QString &outlookSettings();
    static const QString &recentActivity();
    // Microsoft 365's IMAP host, shared by personal and work accounts.
    static const QString &imapHost();

    const char *what() const noexcept override { return utf8.constData(); }

private:
    QByteArray utf8;
};
