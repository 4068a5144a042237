/*
 * Keeps the AI providers' API keys in the app's keychain service and tracks in `m_saved` which
 * providers have a non-empty key, announcing each change of that set through `savedChanged`.
 * `reload` rebuilds the set by reading every provider's item. `setKey` updates it only after the
 * keychain has accepted the write or removal, and `hasKey` runs the first reload lazily. Keys are
 * trimmed on both read and write, so an item holding only whitespace counts as no key.
 */
#include "AIKeyring.h"

#include "EnumCases.h"
#include "Keychain.h"
#include "KeychainStatus.h"
#include "StoreLog.h"
#include "TestModes.h"
#include "UnicodeText.h"

namespace {

QCoro::Task<std::optional<QString>> trimmedKey(QString account)
{
    std::optional<QString> key = co_await Keychain::get(account, Keychain::appService(), true);
    if (!key)
        co_return std::nullopt;
    QString trimmed = UnicodeText::trimmed(*key);
    // A stored key that is blank after trimming is reported as missing, which keeps it out of
    // `saved`.
    if (trimmed.isEmpty())
        co_return std::nullopt;
    co_return trimmed;
}

} // namespace

AIKeyring &AIKeyring::shared()
{
    // The instance is allocated once and never deleted, so the reference stays valid until the
    // process exits.
    static AIKeyring *instance = new AIKeyring;
    return *instance;
}

QString AIKeyring::account(AIProvider provider)
{
    switch (provider) {
    case AIProvider::openAI:
        return u"ai:openai"_qs;
    case AIProvider::anthropic:
        return u"ai:anthropic"_qs;
    case AIProvider::gemini:
        return u"ai:gemini"_qs;
    case AIProvider::grok:
        return u"ai:xai"_qs;
    case AIProvider::custom:
        return u"ai:custom"_qs;
    // Any other provider takes no key; callers treat the empty item name as "skip" or "none".
    default:
        return QString();
    }
}

void AIKeyring::setSaved(QSet<AIProvider> saved)
{
    if (saved == m_saved)
        return;
    m_saved = std::move(saved);
    emit savedChanged();
}

QCoro::Task<> AIKeyring::reload()
{
    // Set before the reads finish, so a `hasKey` during the first reload does not start a second
    // one and answers from the set as it stands.
    m_loaded = true;
    if (TestModes::any()) {
        setSaved({});
        co_return;
    }
    QSet<AIProvider> kept;
    // Items are read one after another, and the new set replaces the old one only once every read
    // has finished.
    for (const AIProvider provider : allCases<AIProvider>()) {
        const QString item = account(provider);
        if (item.isEmpty())
            continue;
        const std::optional<QString> stored = co_await trimmedKey(item);
        if (stored)
            kept.insert(provider);
    }
    setSaved(std::move(kept));
}

QCoro::Task<std::optional<QString>> AIKeyring::key(AIProvider provider)
{
    const QString item = account(provider);
    if (item.isEmpty())
        co_return std::nullopt;
    co_return co_await trimmedKey(item);
}

QCoro::Task<std::optional<QString>> AIKeyring::setKey(QString key, AIProvider provider)
{
    const QString item = account(provider);
    if (item.isEmpty())
        co_return std::nullopt;
    const QString trimmed = UnicodeText::trimmed(key);
    // The change is made on a copy so that `m_saved` stays as it was when the keychain refuses.
    QSet<AIProvider> saved = m_saved;
    std::int32_t status = KeychainStatus::success;
    if (trimmed.isEmpty()) {
        status = co_await Keychain::remove(item, Keychain::appService());
        saved.remove(provider);
    } else {
        status = co_await Keychain::write(trimmed, item, Keychain::appService(), true);
        saved.insert(provider);
    }
    if (status != KeychainStatus::success) {
        qCWarning(lcStore) << "Keychain change of" << item << "failed, status" << status;
        // The status is turned into the keychain's sentence; `saved` is not touched on this path.
        co_return Keychain::WriteError(status).errorDescription();
    }
    setSaved(std::move(saved));
    co_return std::nullopt;
}

QCoro::Task<bool> AIKeyring::hasKey(AIProvider provider)
{
    if (!m_loaded)
        co_await reload();
    co_return m_saved.contains(provider);
}

QCoro::Task<> AIKeyring::moveOldKeyToCustom()
{
    if (TestModes::any())
        co_return;
    const std::optional<QString> old = co_await key(AIProvider::openAI);
    if (!old)
        co_return;
    const std::optional<QString> custom = co_await key(AIProvider::custom);
    // An existing Custom AI key is never overwritten.
    if (!custom)
        co_await setKey(*old, AIProvider::custom);
    // Custom AI is read again so that the OpenAI item is deleted only when Custom AI now holds the
    // same key, whether it was just copied or was already equal; if the copy was refused or Custom
    // AI holds a different key, the OpenAI key stays.
    const std::optional<QString> moved = co_await key(AIProvider::custom);
    if (moved == old)
        co_await setKey(QString(), AIProvider::openAI);
}
