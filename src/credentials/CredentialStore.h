#pragma once

#include "Completion.h"
#include "AsyncLock.h"
#include "OAuthToken.h"

#include "Account.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

// Hands every IMAP connection and SMTP submission its secret: the password of a password account, or a
// valid access token of an OAuth account, renewed when it is about to expire. One renewal per account at
// a time; every other caller waits for that one. Nothing on the `secret` path ever shows a keychain prompt.
// Calls are served one at a time (keychain reads included); a running renewal does not hold the others up.
class CredentialStore {
public:
    static CredentialStore &shared();

    // Password or access token; MailError::auth, OAuthError, Keychain::AccessError.
    QCoro::Task<QString> secret(Account account, bool forceRefresh = false);
    // OAuthError::needsSignIn when nothing is stored.
    QCoro::Task<OAuthToken> token(Account account, bool allowsInteraction);
    // MailError::auth when nothing (or nothing but an empty text) is stored.
    QCoro::Task<QString> password(Account account, bool allowsInteraction);

    bool isRenewing(const QString &accountID) const { return m_renewing.contains(accountID); }

    // A token within this many seconds of its expiry is renewed before use.
    static constexpr double renewalMarginSeconds = 300;

private:
    struct Renewal {
        Completion done;
        std::optional<OAuthToken> token;
        std::exception_ptr error;
    };

    QCoro::Task<QString> passwordLocked(Account account, bool allowsInteraction);
    QCoro::Task<OAuthToken> tokenLocked(Account account, bool allowsInteraction);
    QCoro::Task<> renew(std::shared_ptr<Renewal> renewal, OAuthToken token, Account account);

    AsyncLock m_serial;
    QHash<QString, std::shared_ptr<Renewal>> m_renewing;
};
