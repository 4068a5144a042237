/*
 * Serves each operation from the items hash after two optional gates. hang() waits on the shared
 * Completion until releaseHung(), and unlockForOperation() applies the simulated lock and prompt.
 * Each counter rises on entry, so a hung or refused operation is still counted.
 */
#include "MemoryKeychainBackend.h"

#include <qcoro/qcorosignal.h>

#include <utility>

QCoro::Task<> MemoryKeychainBackend::hang()
{
    // The local copy keeps this Completion alive even if releaseHung() swaps m_release while the
    // operation waits.
    const std::shared_ptr<Completion> release = m_release;
    co_await qCoro(release.get(), &Completion::done);
}

void MemoryKeychainBackend::releaseHung()
{
    // A fresh Completion is installed before the old one fires. Operations already waiting resume,
    // while later ones hang again as long as hangs stays set.
    std::exchange(m_release, std::make_shared<Completion>())->finish();
}

// Whether the operation may go on: an unlocked store, or one the user unlocks at a prompt.
QCoro::Task<bool> MemoryKeychainBackend::unlockForOperation(bool allowsInteraction)
{
    if (!locked)
        co_return true;
    if (!allowsInteraction)
        co_return false;
    // A prompt is counted only when the store is locked and interaction is allowed. A declined
    // prompt leaves the store locked for the next call.
    ++prompts;
    if (promptAnswer == PromptAnswer::unlock)
        locked = false;
    co_return !locked;
}

QCoro::Task<KeychainRead> MemoryKeychainBackend::read(QString service, QString key, bool allowsInteraction)
{
    ++reads;
    if (hangs)
        co_await hang();
    const bool unlocked = co_await unlockForOperation(allowsInteraction);
    // A declined prompt reads as userCancelled; an operation that was not allowed to prompt reads
    // as interactionNotAllowed.
    if (!unlocked)
        co_return KeychainRead{allowsInteraction ? KeychainStatus::userCancelled : KeychainStatus::interactionNotAllowed, {}};
    const auto found = items.constFind({service, key});
    if (found == items.constEnd())
        co_return KeychainRead{KeychainStatus::itemNotFound, {}};
    co_return KeychainRead{KeychainStatus::success, found->data};
}

QCoro::Task<std::int32_t> MemoryKeychainBackend::write(QString service, QString key, QByteArray data, QString label,
                                                       bool allowsInteraction)
{
    ++writes;
    if (hangs)
        co_await hang();
    const bool unlocked = co_await unlockForOperation(allowsInteraction);
    if (!unlocked)
        co_return allowsInteraction ? KeychainStatus::userCancelled : KeychainStatus::interactionNotAllowed;
    // The lock is checked before failWrites, so a locked store refuses first.
    if (failWrites != KeychainStatus::success)
        co_return failWrites;
    auto found = items.find({service, key});
    // An existing item gets the new data but keeps its original label.
    if (found != items.end())
        found->data = data;
    else
        items.insert({service, key}, Item{data, label});
    co_return KeychainStatus::success;
}

QCoro::Task<std::int32_t> MemoryKeychainBackend::remove(QString service, QString key)
{
    ++removes;
    if (hangs)
        co_await hang();
    // Awaited outside the condition: g++ 12 never freed this frame with the co_await inside it.
    const bool unlocked = co_await unlockForOperation(false);
    if (!unlocked)
        co_return KeychainStatus::interactionNotAllowed;
    // Removing an item that does not exist still reports success.
    items.remove({service, key});
    co_return KeychainStatus::success;
}
