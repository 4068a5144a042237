/*
 * Wraps a replaceable secret store with a process-wide cache, one shared async lock, per-operation
 * time-outs and a pause after refused interactive reads, all kept in one static State. A read
 * checks the cache, then takes the lock and checks again. On a missing item it falls back to the
 * earlier service and moves what it finds. Writes and removals go through the same lock and keep
 * the cache in step. get turns every refusal into an absent value, while read throws AccessError.
 * store, set and setPassword differ only in how a failed write is reported.
 */
#include "Keychain.h"

#include "CredentialsLog.h"
#include "SecretServiceBackend.h"
#include "TaskTimeout.h"

#include "Timestamp.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>

namespace {

// A refused prompt is not shown again for this long, so background work cannot nag the user.
constexpr double refusalPauseSeconds = 600;

// The cache and the refusal map have separate mutexes, and each helper locks them one after the
// other, never both at once.
struct State {
    QMutex cacheMutex;
    QHash<QString, QString> cache;
    QMutex refusedMutex;
    QHash<QString, double> refused;
    AsyncLock operations;
    std::shared_ptr<KeychainBackend> backend;
    Keychain::Timeouts timeouts;
    // Replaceable in tests; the refusal pause is measured on this clock, in seconds.
    std::function<double()> now = [] { return Timestamp::now(); };
};

State &state()
{
    static State s;
    return s;
}

QString cacheKey(const QString &key, const QString &service)
{
    // One cache entry per key and service, so the same key under the application's and the earlier
    // service is cached separately.
    return key + u'@' + service;
}

std::optional<QString> cached(const QString &ck)
{
    QMutexLocker locker(&state().cacheMutex);
    const auto found = state().cache.constFind(ck);
    if (found == state().cache.constEnd())
        return std::nullopt;
    return *found;
}

void remember(const QString &ck, const QString &value)
{
    {
        QMutexLocker locker(&state().cacheMutex);
        // A successful read or write also lifts any refusal pause on that item.
        state().cache.insert(ck, value);
    }
    QMutexLocker locker(&state().refusedMutex);
    state().refused.remove(ck);
}

void forget(const QString &ck)
{
    {
        QMutexLocker locker(&state().cacheMutex);
        state().cache.remove(ck);
    }
    QMutexLocker locker(&state().refusedMutex);
    state().refused.remove(ck);
}

QString label(const QString &key)
{
    return u"Wrenfield: "_qs + key;
}

std::chrono::milliseconds timeoutFor(bool allowsInteraction)
{
    return allowsInteraction ? state().timeouts.interactive : state().timeouts.quiet;
}

// A time-out becomes the timedOut status, so callers only ever see statuses.
QCoro::Task<KeychainRead> backendRead(QString service, QString key, bool allowsInteraction)
{
    auto backend = Keychain::backend();
    const auto result = co_await withTimeout(backend->read(service, key, allowsInteraction), timeoutFor(allowsInteraction));
    if (!result) {
        qCWarning(lcCredentials) << "Keychain read of" << key << "timed out";
        co_return KeychainRead{KeychainStatus::timedOut, {}};
    }
    co_return *result;
}

QCoro::Task<std::int32_t> backendWrite(QString service, QString key, QByteArray data, bool allowsInteraction)
{
    auto backend = Keychain::backend();
    const auto result = co_await withTimeout(backend->write(service, key, data, label(key), allowsInteraction),
                                             timeoutFor(allowsInteraction));
    if (!result) {
        qCWarning(lcCredentials) << "Keychain write of" << key << "timed out";
        co_return KeychainStatus::timedOut;
    }
    co_return *result;
}

QCoro::Task<std::int32_t> backendRemove(QString service, QString key)
{
    auto backend = Keychain::backend();
    const auto result = co_await withTimeout(backend->remove(service, key), timeoutFor(false));
    // Removals never prompt and use the quiet time-out; unlike reads and writes, a time-out here
    // is not logged.
    co_return result ? *result : KeychainStatus::timedOut;
}

std::optional<QString> utf8Text(const QByteArray &data)
{
    // Stateless, so the whole buffer is one decode; bytes that are not valid UTF-8 make the value
    // absent rather than garbled.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The write step; the caller holds the operations lock.
QCoro::Task<std::int32_t> writeLocked(QString value, QString key, QString service, bool allowsInteraction)
{
    const std::int32_t status = co_await backendWrite(service, key, value.toUtf8(), allowsInteraction);
    if (status == KeychainStatus::success)
        remember(cacheKey(key, service), value);
    co_return status;
}

}

QString Keychain::AccessError::errorDescription() const
{
    return u"Allow Wrenfield to read its saved sign-in in Settings → Accounts → Allow Keyring Access."_qs;
}

const char *Keychain::AccessError::what() const noexcept
{
    return "Allow Wrenfield to read its saved sign-in in Settings \u2192 Accounts \u2192 Allow Keyring Access.";
}

Keychain::WriteError::WriteError(std::int32_t code)
    : status(code)
    , m_what(errorDescription().toUtf8())
{
}

QString Keychain::WriteError::errorDescription() const
{
    const QString message = KeychainStatus::message(status);
    // Unknown codes have no message: status 42 gives "Couldn't save to the keyring: error 42".
    return u"Couldn't save to the keyring: "_qs + (message.isEmpty() ? u"error "_qs + QString::number(status) : message);
}

const char *Keychain::WriteError::what() const noexcept
{
    return m_what.constData();
}

QString Keychain::appService()
{
    return u"org.wrenfield.Wrenfield.accounts"_qs;
}

QString Keychain::earlierService()
{
    return u"org.wrenfield.Mail.accounts"_qs;
}

AsyncLock &Keychain::operations()
{
    return state().operations;
}

void Keychain::setBackend(std::shared_ptr<KeychainBackend> backend)
{
    state().backend = std::move(backend);
}

std::shared_ptr<KeychainBackend> Keychain::backend()
{
    // Created on first use when none was set; each operation fetches it again, so a later
    // setBackend applies from the next call.
    if (!state().backend)
        state().backend = std::make_shared<SecretServiceBackend>();
    return state().backend;
}

void Keychain::setTimeouts(Timeouts timeouts)
{
    state().timeouts = timeouts;
}

void Keychain::setClockForTesting(std::function<double()> now)
{
    state().now = now ? std::move(now) : std::function<double()>([] { return Timestamp::now(); });
}

void Keychain::resetForTesting()
{
    {
        QMutexLocker locker(&state().cacheMutex);
        state().cache.clear();
    }
    QMutexLocker locker(&state().refusedMutex);
    state().refused.clear();
}

QCoro::Task<std::optional<QString>> Keychain::read(QString key, QString service, bool allowsInteraction)
{
    const QString ck = cacheKey(key, service);
    // Fast path without the lock: a cached value needs no backend and no wait behind other
    // operations.
    if (auto hit = cached(ck))
        co_return hit;

    std::int32_t status = KeychainStatus::success;
    std::optional<QString> result;
    {
        auto guard = co_await operations().acquire();
        // Checked again, because another read may have filled the cache while this one waited for
        // the lock.
        if (auto hit = cached(ck))
            co_return hit;

        KeychainRead found = co_await backendRead(service, key, allowsInteraction);
        // The fallback is tried only for the application's service and only on itemNotFound; any
        // other status stands.
        if (found.status == KeychainStatus::itemNotFound && service == appService()) {
            found = co_await backendRead(earlierService(), key, allowsInteraction);
            if (found.status == KeychainStatus::success && found.data) {
                // Move it over; when the move fails the value read is still used.
                const std::int32_t moved = co_await backendWrite(appService(), key, *found.data, allowsInteraction);
                if (moved == KeychainStatus::success) {
                    qCInfo(lcCredentials) << "Moved keychain item" << key << "from the earlier service";
                    co_await backendRemove(earlierService(), key);
                }
            }
        }
        // After a fallback this is the earlier service's status, so a miss in both places still
        // counts as itemNotFound.
        status = found.status;
        if (status == KeychainStatus::success && found.data) {
            result = utf8Text(*found.data);
            if (result)
                remember(ck, *result);
        }
    }

    // Thrown after the block has ended, so the lock is already released.
    if (status != KeychainStatus::success && status != KeychainStatus::itemNotFound) {
        qCWarning(lcCredentials) << "Keychain read of" << key << "refused, status" << status;
        // Any status other than "not there" is a read that did not happen; treating it as a missing item
        // would tell the user to sign in again while the secret is safe in a store we could not reach.
        throw AccessError();
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> Keychain::get(QString key, QString service, bool allowsInteraction)
{
    const QString ck = cacheKey(key, service);
    if (auto hit = cached(ck))
        co_return hit;
    {
        QMutexLocker locker(&state().refusedMutex);
        const auto found = state().refused.constFind(ck);
        // Refused at t = 1000, a call at t = 1300 returns absent at once (300 < 600); at t = 1700
        // the read is tried again.
        if (found != state().refused.constEnd() && state().now() - *found < refusalPauseSeconds)
            co_return std::nullopt;
    }
    try {
        co_return co_await read(key, service, allowsInteraction);
    } catch (const AccessError &) {
        // Only interactive refusals start the pause; a refused quiet read is just absent and may
        // be retried at once.
        if (allowsInteraction) {
            QMutexLocker locker(&state().refusedMutex);
            state().refused.insert(ck, state().now());
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::int32_t> Keychain::write(QString value, QString key, QString service, bool allowsInteraction)
{
    auto guard = co_await operations().acquire();
    co_return co_await writeLocked(value, key, service, allowsInteraction);
}

QCoro::Task<> Keychain::store(QString value, QString key, QString service, bool allowsInteraction)
{
    const std::int32_t status = co_await write(value, key, service, allowsInteraction);
    if (status != KeychainStatus::success)
        throw WriteError(status);
}

QCoro::Task<> Keychain::set(QString value, QString key, QString service)
{
    const std::int32_t status = co_await write(value, key, service, true);
    // Built only for its text; nothing is thrown.
    if (status != KeychainStatus::success)
        qCWarning(lcCredentials).noquote() << u"Wrenfield Keychain write for %1 failed: %2"_qs.arg(key, WriteError(status).errorDescription());
}

QCoro::Task<> Keychain::setPassword(QString password, QString accountID)
{
    co_await store(password, u"password:"_qs + accountID, appService(), true);
}

QCoro::Task<std::int32_t> Keychain::remove(QString key, QString service)
{
    auto guard = co_await operations().acquire();
    // The earlier twin is removed too, and both cache entries are forgotten whatever the statuses;
    // only the first status is logged and returned.
    const std::int32_t status = co_await backendRemove(service, key);
    forget(cacheKey(key, service));
    if (service == appService()) {
        co_await backendRemove(earlierService(), key);
        forget(cacheKey(key, earlierService()));
    }
    if (status != KeychainStatus::success)
        qCWarning(lcCredentials) << "Keychain delete of" << key << "failed, status" << status;
    co_return status;
}
