/*
 * Keeps one engine per real account, made lazily by engine(); startAll and syncAll both go through
 * it, so the sealed, demo and factory checks live in one place. Changes to the engine set call the
 * outlet's changed, and changes to the kept actions call save. Action queues are made on first
 * request and are never removed, not even by drop. Source holds a reference to the store's account
 * list, so that list must outlive the roster.
 */
#include "EngineRoster.h"

#include "AsyncLock.h"

#include <algorithm>

EngineRoster::EngineRoster(Source source, Outlet outlet)
    : m_source(std::move(source))
    , m_outlet(std::move(outlet))
{
}

const Account *EngineRoster::account(const QString &accountID) const
{
    for (const Account &each : m_source.accounts) {
        if (each.id == accountID)
            return &each;
    }
    return nullptr;
}

std::shared_ptr<AccountEngine> EngineRoster::engine(const QString &accountID)
{
    if (m_source.reach == StoreReach::sealed || !m_factory)
        return nullptr;
    const Account *found = account(accountID);
    if (!found || found->isDemo)
        return nullptr;
    // QHash::value gives an empty pointer for an unknown id, so a missing entry falls through to
    // the factory.
    if (auto existing = m_engines.value(accountID))
        return existing;
    std::shared_ptr<AccountEngine> made = m_factory(accountID);
    // A factory that yields nothing leaves the roster unchanged and tells no one.
    if (!made)
        return nullptr;
    m_engines.insert(accountID, made);
    m_outlet.changed();
    return made;
}

std::shared_ptr<AsyncLock> EngineRoster::actionQueue(const QString &accountID)
{
    // operator[] inserts an empty slot for a new id, so the first call makes the lock and every
    // later call returns that same one.
    std::shared_ptr<AsyncLock> &queue = m_actionQueues[accountID];
    if (!queue)
        queue = std::make_shared<AsyncLock>();
    return queue;
}

void EngineRoster::startAll()
{
    if (m_source.reach == StoreReach::sealed)
        return;
    for (const Account &account : m_source.accounts) {
        if (account.isDemo)
            continue;
        // start is called on each engine engine() returns, whether it was just made or already
        // held.
        if (auto made = engine(account.id))
            made->start();
    }
}

void EngineRoster::drop(const QString &accountID)
{
    // The copied pointer keeps the engine alive through stop() and the removal that follows.
    const std::shared_ptr<AccountEngine> old = m_engines.value(accountID);
    if (!old)
        return;
    old->stop();
    m_engines.remove(accountID);
    m_outlet.changed();
}

bool EngineRoster::hasPending(const QString &accountID) const
{
    return std::any_of(m_pending.cbegin(), m_pending.cend(),
                       [&](const PendingAction &action) { return action.accountID == accountID; });
}

std::optional<PendingAction> EngineRoster::nextPending(const QString &accountID) const
{
    for (const PendingAction &action : m_pending)
        if (action.accountID == accountID)
            return action;
    return std::nullopt;
}

std::optional<PendingAction> EngineRoster::newestPending(const QString &accountID) const
{
    // Walking backwards, the first match is the one appended last.
    for (auto it = m_pending.crbegin(); it != m_pending.crend(); ++it)
        if (it->accountID == accountID)
            return *it;
    return std::nullopt;
}

void EngineRoster::keep(PendingAction action)
{
    m_pending.append(std::move(action));
    m_outlet.save();
}

void EngineRoster::settle(const QString &actionID)
{
    // removeIf returns how many it removed, so an unknown id asks for no save.
    if (m_pending.removeIf([&](const PendingAction &action) { return action.id == actionID; }) > 0)
        m_outlet.save();
}

void EngineRoster::forgetPending(const QString &accountID)
{
    if (m_pending.removeIf([&](const PendingAction &action) { return action.accountID == accountID; }) > 0)
        m_outlet.save();
}

namespace {

// Holds the engine for the length of its pass; the roster may drop it meanwhile.
QCoro::Task<void> runPass(std::shared_ptr<AccountEngine> engine)
{
    co_await engine->syncOnce({}, false);
}

} // namespace

bool EngineRoster::syncAll()
{
    bool anyReal = false;
    for (const Account &account : m_source.accounts) {
        if (account.isDemo)
            continue;
        // Set before engine() is asked, so a sealed store or a missing factory still returns true
        // when a real account exists.
        anyReal = true;
        // The returned task is neither kept nor awaited, so syncAll does not wait for any pass to
        // finish.
        if (auto made = engine(account.id))
            runPass(made);
    }
    return anyReal;
}
