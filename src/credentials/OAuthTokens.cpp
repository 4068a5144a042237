/*
 * Keeps OAuth tokens in the keychain under "oauth:" plus the account id. Every mutation (save,
 * remove, saveRefresh) first takes the one process-wide async lock from mutationLock(). This stops
 * a renewal's read-compare-write in saveRefresh from interleaving with a save or a removal. read
 * takes no lock. The shared write helper turns the token into JSON and turns any keychain status
 * other than success into a thrown Keychain::WriteError.
 */
#include "OAuthTokens.h"

#include "Keychain.h"

namespace {

// Reports failure by throwing, so a caller's co_await passes it on. An empty JSON encoding counts
// as an I/O error and the keychain is never called.
QCoro::Task<> write(OAuthToken token, QString accountID, bool allowsInteraction)
{
    const QByteArray json = token.toJson();
    if (json.isEmpty())
        throw Keychain::WriteError(KeychainStatus::ioError);
    const std::int32_t status = co_await Keychain::write(QString::fromUtf8(json), OAuthTokens::itemKey(accountID),
                                                         Keychain::appService(), allowsInteraction);
    if (status != KeychainStatus::success)
        throw Keychain::WriteError(status);
}

}

AsyncLock &OAuthTokens::mutationLock()
{
    // A function-local static, created on first use: one lock shared by every caller in the
    // process.
    static AsyncLock lock;
    return lock;
}

QString OAuthTokens::itemKey(const QString &accountID)
{
    // Example: account id "a1" gives the key "oauth:a1".
    return u"oauth:"_qs + accountID;
}

QCoro::Task<std::optional<OAuthToken>> OAuthTokens::read(QString accountID, bool allowsInteraction)
{
    const std::optional<QString> text = co_await Keychain::read(itemKey(accountID), Keychain::appService(), allowsInteraction);
    if (!text)
        co_return std::nullopt;
    co_return OAuthToken::fromJson(text->toUtf8());
}

QCoro::Task<> OAuthTokens::save(OAuthToken token, QString accountID, bool allowsInteraction)
{
    auto guard = co_await mutationLock().acquire();
    co_await write(token, accountID, allowsInteraction);
}

QCoro::Task<> OAuthTokens::remove(QString accountID)
{
    auto guard = co_await mutationLock().acquire();
    co_await Keychain::remove(itemKey(accountID), Keychain::appService());
}

QCoro::Task<std::optional<OAuthToken>> OAuthTokens::saveRefresh(OAuthToken renewed, OAuthToken replaced, QString accountID)
{
    auto guard = co_await mutationLock().acquire();
    // read takes no lock itself, so calling it while the lock is held cannot deadlock. It runs
    // without interaction, so no prompt can stall other mutations waiting on the lock.
    const std::optional<OAuthToken> stored = co_await read(accountID, false);
    if (!stored)
        co_return std::nullopt;
    // A save won since this renewal began: the newer token is returned and left in place, and
    // nothing is written.
    if (*stored != replaced)
        co_return stored;
    co_await write(renewed, accountID, false);
    co_return renewed;
}
