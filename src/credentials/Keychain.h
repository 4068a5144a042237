#pragma once

#include "AsyncLock.h"
#include "KeychainBackend.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The one place secrets live: account passwords ("password:" + account id), stored OAuth tokens
// ("oauth:" + account id), OAuth client registrations ("oauthapp:…", only read) and AI keys ("ai:" + provider).
// All operations run on the main thread's event loop, one at a time behind `operations()`, each bounded by
// a time-out. Reads are cached for the life of the process; a refused interactive read is not retried for
// 600 s. Items missing under the application's service are looked up under the earlier one and moved.
namespace Keychain {

// The keychain refused a read: locked without permission to ask, a declined prompt, no store at all.
class AccessError : public std::exception {
public:
    QString errorDescription() const;
    const char *what() const noexcept override;
};

class WriteError : public std::exception {
public:
    explicit WriteError(std::int32_t status);
    std::int32_t status = 0;
    QString errorDescription() const;
    const char *what() const noexcept override;

private:
    QByteArray m_what;
};

// The application identifier followed by ".accounts".
QString appService();
// The same for the identifier the product had before; items found only there are moved over.
QString earlierService();

// Never fails: every failure is absent. After a refused interactive read, absent without asking for 600 s.
QCoro::Task<std::optional<QString>> get(QString key, QString service, bool allowsInteraction);
// Absent when there is no such item; throws AccessError when the keychain refused.
QCoro::Task<std::optional<QString>> read(QString key, QString service, bool allowsInteraction);
// Update, else add; throws WriteError.
QCoro::Task<> store(QString value, QString key, QString service, bool allowsInteraction);
// Like `store` with prompts allowed; a failure goes to the log only.
QCoro::Task<> set(QString value, QString key, QString service);
// "password:" + account id under the application's service; throws WriteError.
QCoro::Task<> setPassword(QString password, QString accountID);
// Deletes the item and its twin under the earlier service. The status is for logs only.
QCoro::Task<std::int32_t> remove(QString key, QString service);

// The write step itself, for callers that hold their own lock first (stored OAuth tokens):
// takes the operations lock, writes, keeps the cache current, gives the status.
QCoro::Task<std::int32_t> write(QString value, QString key, QString service, bool allowsInteraction);

// The lock around every operation that reaches the secret store.
AsyncLock &operations();

// Set-up. The default backend is the desktop's Secret Service; test modes and unit tests put an
// in-memory one in its place before the first operation.
void setBackend(std::shared_ptr<KeychainBackend> backend);
std::shared_ptr<KeychainBackend> backend();

// Time-outs of one operation with and without a prompt that a person has to answer.
struct Timeouts {
    std::chrono::milliseconds quiet{10'000};
    std::chrono::milliseconds interactive{120'000};
};
void setTimeouts(Timeouts timeouts);

// Tests only: the clock of the refusal pause (seconds since 1970), and a fresh cache.
void setClockForTesting(std::function<double()> now);
void resetForTesting();
}
