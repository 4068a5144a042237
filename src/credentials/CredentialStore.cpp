/*
 * Serves secrets to mail connections. Every lookup takes one shared async lock, and the secret
 * path reads the keychain without prompts. For OAuth accounts it decides whether the stored token
 * is still usable. A token that needs renewal gets one Renewal record per account: the first
 * caller starts renew, which fills the record and signals its Completion, and later callers find
 * the record in m_renewing and wait on it. The lock is dropped before that wait, so a slow refresh
 * does not block other lookups.
 */
#include "CredentialStore.h"

#include "CredentialsLog.h"
#include "Keychain.h"
#include "MailError.h"
#include "OAuthError.h"
#include "OAuthFlow.h"
#include "OAuthTokens.h"
#include "Timestamp.h"

#include <qcoro/qcorosignal.h>

namespace {

OAuthError signInAgain(const Account &account)
{
    return OAuthError::needsSignIn(u"Sign in to "_qs + account.email + u" again."_qs);
}

}

CredentialStore &CredentialStore::shared()
{
    // Created once and never deleted, so it outlives any coroutine still using it.
    static CredentialStore *store = new CredentialStore;
    return *store;
}

QCoro::Task<QString> CredentialStore::passwordLocked(Account account, bool allowsInteraction)
{
    const std::optional<QString> stored = co_await Keychain::read(u"password:"_qs + account.id, Keychain::appService(),
                                                                  allowsInteraction);
    if (!stored || stored->isEmpty()) {
        throw MailError::auth(u"There's no password for "_qs + account.email
                              + u" in the keyring. Add it again in Settings → Accounts."_qs);
    }
    co_return *stored;
}

QCoro::Task<OAuthToken> CredentialStore::tokenLocked(Account account, bool allowsInteraction)
{
    const std::optional<OAuthToken> stored = co_await OAuthTokens::read(account.id, allowsInteraction);
    if (!stored)
        throw signInAgain(account);
    co_return *stored;
}

QCoro::Task<QString> CredentialStore::password(Account account, bool allowsInteraction)
{
    auto guard = co_await m_serial.acquire();
    co_return co_await passwordLocked(account, allowsInteraction);
}

QCoro::Task<OAuthToken> CredentialStore::token(Account account, bool allowsInteraction)
{
    auto guard = co_await m_serial.acquire();
    co_return co_await tokenLocked(account, allowsInteraction);
}

QCoro::Task<QString> CredentialStore::secret(Account account, bool forceRefresh)
{
    std::shared_ptr<Renewal> renewal;
    {
        auto guard = co_await m_serial.acquire();
        if (account.auth == AuthKind::password)
            co_return co_await passwordLocked(account, false);

        const OAuthToken stored = co_await tokenLocked(account, false);
        // With the 300 s margin, a token expiring 200 s from now is renewed, and one expiring 400
        // s from now is returned as it is; forceRefresh renews either way.
        if (!forceRefresh && stored.expiresAt > Timestamp::now() + renewalMarginSeconds)
            co_return stored.accessToken;

        renewal = m_renewing.value(account.id);
        if (!renewal) {
            // Registered before anything is awaited, so a second caller joins instead of starting another.
            renewal = std::make_shared<Renewal>();
            m_renewing.insert(account.id, renewal);
            renew(renewal, stored, account);
        }
    }
    // The renewal may have finished before this caller gets here, and finish emits done only once,
    // so waiting on the signal then would never end.
    if (!renewal->done.isDone())
        co_await qCoro(&renewal->done, &Completion::done);
    if (renewal->error)
        std::rethrow_exception(renewal->error);
    // QCoro's co_return moves from an lvalue: every waiter must get its own copy.
    co_return QString(renewal->token->accessToken);
}

// Never throws to its caller: a refresh or save failure is kept in renewal->error for every waiter
// to rethrow.
QCoro::Task<> CredentialStore::renew(std::shared_ptr<Renewal> renewal, OAuthToken stored, Account account)
{
    std::optional<OAuthToken> renewed;
    try {
        renewed = co_await OAuthFlow::refresh(stored, false);
    } catch (...) {
        renewal->error = std::current_exception();
    }

    if (renewed) {
        try {
            const std::optional<OAuthToken> kept = co_await OAuthTokens::saveRefresh(*renewed, stored, account.id);
            if (kept)
                renewal->token = kept;
            else
                renewal->error = std::make_exception_ptr(signInAgain(account));
        } catch (const Keychain::WriteError &error) {
            qCWarning(lcCredentials).noquote()
                << u"Wrenfield: couldn't keep the renewed sign-in for %1: %2"_qs.arg(account.email, error.errorDescription());
            renewal->token = renewed;
        } catch (...) {
            renewal->error = std::current_exception();
        }
    }

    // Only this renewal's own entry is dropped, and it is dropped before finish, so a call made
    // after this point starts a new renewal instead of joining a finished one.
    if (m_renewing.value(account.id) == renewal)
        m_renewing.remove(account.id);
    renewal->done.finish();
}
