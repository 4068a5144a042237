/*
 * Implements the keychain backend over the Secret Service through qtkeychain jobs, with D-Bus
 * probes around them. presence() asks the bus, each call with a 5 s timeout, for the default
 * collection's alias, that collection's Locked property and a SearchItems on the item's
 * attributes. read, write and remove consult presence before a job, and sometimes after it, to
 * choose a precise KeychainStatus. runJob turns a job's finished signal into a coroutine result
 * and counts started jobs. Generic job errors go through classify, which probes again to tell a
 * missing store from an I/O failure.
 */
#include "SecretServiceBackend.h"

#include "Completion.h"
#include "CredentialsLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMap>
#include <QPointer>

#include <qcoro/qcorodbus.h>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <functional>
#include <memory>

namespace {

const QString secretsName = u"org.freedesktop.secrets"_qs;
const QString secretsPath = u"/org/freedesktop/secrets"_qs;
const QString serviceInterface = u"org.freedesktop.Secret.Service"_qs;
const QString propertiesInterface = u"org.freedesktop.DBus.Properties"_qs;

// D-Bus questions are answered by the daemon at once or not at all; a hung daemon must not hold
// the keychain's lock for the default 25 s.
constexpr int busTimeoutMs = 5000;

// Incremented by every runJob call, process-wide, and never reset; jobsStarted() returns it.
int g_jobsStarted = 0;

using StringMap = QMap<QString, QString>;

void registerTypes()
{
    // A local static's initializer runs once, so the map type is registered only on the first
    // call. SearchItems needs it to marshal its attribute map.
    static const bool once = [] {
        qDBusRegisterMetaType<StringMap>();
        return true;
    }();
    Q_UNUSED(once);
}

// Errors that mean the Secret Service cannot be reached at all; at the call sites these become
// notAvailable and any other error becomes ioError.
bool isNoService(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::AccessDenied:
        return true;
    default:
        // Activation failures come as Spawn.* errors, a bus without the name as NameHasNoOwner.
        return error.name().startsWith(u"org.freedesktop.DBus.Error.Spawn"_qs)
            || error.name() == u"org.freedesktop.DBus.Error.NameHasNoOwner"_qs;
    }
}

QCoro::Task<QDBusMessage> callBus(QDBusMessage call)
{
    // The call is awaited, not blocked on. An error or a timeout still yields a message, and
    // callers check its type instead of catching anything.
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, busTimeoutMs);
    co_await pending;
    co_return pending.reply();
}

struct JobResult {
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QByteArray data;
};

// qtkeychain jobs delete themselves right after `finished`; everything is copied out in the handler.
QCoro::Task<JobResult> runJob(QKeychain::Job *job, std::function<QByteArray(QKeychain::Job *)> take)
{
    // Both are shared with the handler lambda, so they stay alive across this frame's suspension
    // whichever side runs first. The connection's context is the Completion.
    auto done = std::make_shared<Completion>();
    auto result = std::make_shared<JobResult>();
    // The handler copies the error, its text and the payload at once, because the job is gone
    // after finished. take is empty for writes and deletes, which carry no data.
    QObject::connect(job, &QKeychain::Job::finished, done.get(), [done, result, take](QKeychain::Job *finished) {
        result->error = finished->error();
        result->errorText = finished->errorString();
        if (take)
            result->data = take(finished);
        done->finish();
    });
    ++g_jobsStarted;
    job->start();
    // A job that finishes inside start() has already finished the Completion, and awaiting its
    // signal then would never resume. The check skips the wait in that case.
    if (!done->isDone())
        co_await qCoro(done.get(), &Completion::done);
    co_return *result;
}

std::int32_t statusOf(QKeychain::Error error)
{
    // CouldNotDeleteEntry and OtherError fall through to ioError. ioError is the only result
    // classify examines further.
    switch (error) {
    case QKeychain::NoError:
        return KeychainStatus::success;
    case QKeychain::EntryNotFound:
        return KeychainStatus::itemNotFound;
    case QKeychain::AccessDeniedByUser:
        return KeychainStatus::userCancelled;
    case QKeychain::AccessDenied:
        return KeychainStatus::authFailed;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return KeychainStatus::notAvailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        break;
    }
    return KeychainStatus::ioError;
}

// qtkeychain reports a missing store only as OtherError text: ask the bus instead of parsing it.
QCoro::Task<std::int32_t> classify(QKeychain::Error error, QString service, QString key)
{
    const std::int32_t status = statusOf(error);
    if (status != KeychainStatus::ioError)
        co_return status;
    // Only the ioError case gets here. A probe answering notAvailable replaces it. Any other probe
    // outcome, its own ioError included, leaves ioError.
    const SecretServiceBackend::Presence presence = co_await SecretServiceBackend::presence(service, key);
    co_return presence.status == KeychainStatus::notAvailable ? KeychainStatus::notAvailable : status;
}

}

int SecretServiceBackend::jobsStarted()
{
    return g_jobsStarted;
}

// Each failing step returns at once with its status. A Presence whose status is not success can
// therefore have collectionLocked already set while the item fields keep their defaults.
QCoro::Task<SecretServiceBackend::Presence> SecretServiceBackend::presence(QString service, QString key)
{
    registerTypes();
    Presence presence;
    // Without a session bus no call can be sent, so the store is reported absent before any
    // message.
    if (!QDBusConnection::sessionBus().isConnected()) {
        presence.status = KeychainStatus::notAvailable;
        co_return presence;
    }

    QDBusMessage alias = QDBusMessage::createMethodCall(secretsName, secretsPath, serviceInterface, u"ReadAlias"_qs);
    alias << u"default"_qs;
    const QDBusMessage aliasReply = co_await callBus(alias);
    // An error reply and an empty reply both end the probe. Only the error kinds isNoService knows
    // become notAvailable.
    if (aliasReply.type() != QDBusMessage::ReplyMessage || aliasReply.arguments().isEmpty()) {
        const QDBusError error(aliasReply);
        presence.status = isNoService(error) ? KeychainStatus::notAvailable : KeychainStatus::ioError;
        qCWarning(lcCredentials) << "Secret Service unavailable:" << error.name();
        co_return presence;
    }
    const QString collection = qdbus_cast<QDBusObjectPath>(aliasReply.arguments().at(0)).path();
    if (collection.isEmpty() || collection == u"/"_qs) {
        // No default collection: writing would have to create one, which prompts.
        presence.collectionLocked = true;
    } else {
        QDBusMessage get = QDBusMessage::createMethodCall(secretsName, collection, propertiesInterface, u"Get"_qs);
        get << u"org.freedesktop.Secret.Collection"_qs << u"Locked"_qs;
        const QDBusMessage lockedReply = co_await callBus(get);
        if (lockedReply.type() != QDBusMessage::ReplyMessage || lockedReply.arguments().isEmpty()) {
            presence.status = isNoService(QDBusError(lockedReply)) ? KeychainStatus::notAvailable : KeychainStatus::ioError;
            co_return presence;
        }
        // Get returns the property wrapped in a D-Bus variant, so it is unwrapped twice: the
        // QDBusVariant, then its QVariant to bool.
        presence.collectionLocked = qdbus_cast<QDBusVariant>(lockedReply.arguments().at(0)).variant().toBool();
    }

    // qtkeychain's attributes; "type" is left out so both of its encodings are found.
    QDBusMessage search = QDBusMessage::createMethodCall(secretsName, secretsPath, serviceInterface, u"SearchItems"_qs);
    // The key is matched as qtkeychain's "user" attribute and the service as "server".
    search << QVariant::fromValue(StringMap{{u"user"_qs, key}, {u"server"_qs, service}});
    const QDBusMessage searchReply = co_await callBus(search);
    // SearchItems answers two path lists, unlocked then locked, so fewer than two arguments counts
    // as a failure.
    if (searchReply.type() != QDBusMessage::ReplyMessage || searchReply.arguments().size() < 2) {
        presence.status = isNoService(QDBusError(searchReply)) ? KeychainStatus::notAvailable : KeychainStatus::ioError;
        co_return presence;
    }
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(searchReply.arguments().at(0));
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(searchReply.arguments().at(1));
    // Only the first unlocked match is kept; any further matches are ignored.
    if (!unlocked.isEmpty())
        presence.unlockedItem = unlocked.first().path();
    // The two fields are independent: both are set when copies exist in both the unlocked and the
    // locked list.
    presence.lockedItem = !locked.isEmpty();
    co_return presence;
}

QCoro::Task<KeychainRead> SecretServiceBackend::read(QString service, QString key, bool allowsInteraction)
{
    // Without interaction, presence decides first, so no qtkeychain job that could prompt is
    // started: an item found only locked gives interactionNotAllowed, no match gives itemNotFound,
    // and jobsStarted stays unchanged.
    if (!allowsInteraction) {
        const Presence before = co_await presence(service, key);
        if (before.status != KeychainStatus::success)
            co_return KeychainRead{before.status, {}};
        if (before.unlockedItem.isEmpty()) {
            co_return KeychainRead{before.lockedItem ? KeychainStatus::interactionNotAllowed : KeychainStatus::itemNotFound,
                                   {}};
        }
    }

    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    const JobResult result = co_await runJob(job, [](QKeychain::Job *finished) {
        return static_cast<QKeychain::ReadPasswordJob *>(finished)->binaryData();
    });
    if (result.error == QKeychain::NoError)
        co_return KeychainRead{KeychainStatus::success, result.data};
    if (result.error == QKeychain::EntryNotFound) {
        // A declined or failed unlock prompt also ends as "not found": the item is then still locked.
        const Presence after = co_await presence(service, key);
        if (after.status != KeychainStatus::success)
            co_return KeychainRead{after.status, {}};
        // Example: the job said not found, and the probe now sees the item only in the locked
        // list, so the unlock was declined (userCancelled). If there is no match at all, the
        // result is itemNotFound.
        co_return KeychainRead{after.lockedItem && after.unlockedItem.isEmpty() ? KeychainStatus::userCancelled
                                                                                 : KeychainStatus::itemNotFound,
                               {}};
    }
    const std::int32_t status = co_await classify(result.error, service, key);
    co_return KeychainRead{status, {}};
}

QCoro::Task<std::int32_t> SecretServiceBackend::write(QString service, QString key, QByteArray data, QString label,
                                                      bool allowsInteraction)
{
    // Write probes even with interaction allowed, so a missing store or a bus failure is reported
    // before any job is started.
    const Presence before = co_await presence(service, key);
    if (before.status != KeychainStatus::success)
        co_return before.status;
    // Without interaction, writing is refused when the default collection is locked or missing
    // (both set collectionLocked), or when the item exists only locked.
    if (!allowsInteraction && (before.collectionLocked || (before.lockedItem && before.unlockedItem.isEmpty())))
        co_return KeychainStatus::interactionNotAllowed;

    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    // Text goes in as text, so the store's own tools show it as the user would expect.
    const QString text = QString::fromUtf8(data);
    // A UTF-8 round trip decides the encoding. Bytes that come back unchanged, such as token JSON,
    // are stored as text. Anything else, such as invalid sequences, is stored as binary.
    if (text.toUtf8() == data)
        job->setTextData(text);
    else
        job->setBinaryData(data);
    // An empty callback: a write job has no payload to copy out.
    const JobResult result = co_await runJob(job, {});
    if (result.error != QKeychain::NoError)
        co_return co_await classify(result.error, service, key);

    {
        // qtkeychain labels every item it writes, an update included, with the service name: put ours back.
        const Presence after = co_await presence(service, key);
        // The path is looked up only after the job, because a newly created item has none before
        // it is written. If relabelling fails, the failure is only logged and the write still
        // reports success.
        if (!after.unlockedItem.isEmpty()) {
            QDBusMessage set = QDBusMessage::createMethodCall(secretsName, after.unlockedItem, propertiesInterface, u"Set"_qs);
            set << u"org.freedesktop.Secret.Item"_qs << u"Label"_qs << QVariant::fromValue(QDBusVariant(label));
            const QDBusMessage reply = co_await callBus(set);
            if (reply.type() != QDBusMessage::ReplyMessage)
                qCWarning(lcCredentials) << "Couldn't label keychain item" << key << QDBusError(reply).name();
        }
    }
    co_return KeychainStatus::success;
}

QCoro::Task<std::int32_t> SecretServiceBackend::remove(QString service, QString key)
{
    // With no unlocked copy, no job is started: a copy that exists only locked gives
    // interactionNotAllowed, and no copy at all counts as already removed.
    const Presence before = co_await presence(service, key);
    if (before.status != KeychainStatus::success)
        co_return before.status;
    // A delete in a locked collection reports success and keeps the item: say what happened instead.
    if (before.unlockedItem.isEmpty())
        co_return before.lockedItem ? KeychainStatus::interactionNotAllowed : KeychainStatus::success;

    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    const JobResult result = co_await runJob(job, {});
    // A job that finds no entry also counts as a removal, so removing twice gives success both
    // times.
    if (result.error == QKeychain::NoError || result.error == QKeychain::EntryNotFound)
        co_return KeychainStatus::success;
    co_return co_await classify(result.error, service, key);
}
