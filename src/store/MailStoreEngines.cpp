/*
 * Connects the engine roster and the sync progress to the store's property announcements and save
 * scheduling, and drives the engines. It starts them, reconnects one account, rolls back a failed
 * server move and checks mail. Each outlet is a set of callbacks the helper object calls when its
 * state changes.
 */
#include "MailStore.h"
#include "MailStoreWiring.h"
#include "Timestamp.h"

#include <QTimer>

template <>
EngineRoster::Outlet MailStore::outletOf<EngineRoster>()
{
    // The first callback announces the engines property; the second schedules a save.
    return {[this] { announce(Property::engines); }, [this] { scheduleSave(); }};
}

template <>
SyncProgress::Outlet MailStore::outletOf<SyncProgress>()
{
    using Field = SyncProgress::Field;
    // Maps each sync-progress field to the property announced when it changes. The static_assert
    // checks at compile time that the entries follow the field order.
    static constexpr FieldProperties<Field> properties{{
        {Field::accountsNeedingSignIn, Property::accountsNeedingSignIn},
        {Field::syncState, Property::syncState},
        {Field::lastUpdated, Property::lastUpdated},
    }};
    static_assert(inFieldOrder(properties));
    return {[this](Field field) { announce(propertyOf(properties, field)); }};
}

void MailStore::setEngineFactory(EngineFactory factory)
{
    // An empty factory clears the roster's factory instead of being wrapped, so the roster holds
    // no callable at all.
    if (!factory) {
        m_engineRoster.setFactory({});
        return;
    }
    // The roster calls with an account ID only; the wrapper adds the store as the second argument.
    m_engineRoster.setFactory(
        [this, factory = std::move(factory)](const QString &accountID) { return factory(accountID, *this); });
}

void MailStore::startEngines()
{
    // A sealed store starts neither the engines nor the outbox.
    if (m_reach == StoreReach::sealed)
        return;
    m_engineRoster.startAll();
    // Messages that fell due while the application was closed go at the first tick.
    m_outbox.start();
}

// Drops the account's engine and clears its sign-in flag. It marks the account as connecting
// before asking the roster for an engine to start.
void MailStore::reconnect(const QString &accountID)
{
    m_engineRoster.drop(accountID);
    QSet<QString> needing = m_syncProgress.accountsNeedingSignIn();
    needing.remove(accountID);
    m_syncProgress.setAccountsNeedingSignIn(std::move(needing));
    m_syncProgress.setStatus(accountID, SyncStatus{SyncStatus::Phase::connecting, std::nullopt, false});
    if (auto made = m_engineRoster.engine(accountID))
        made->start();
}

void MailStore::moveFailed(const AccountEngine::LocalMove &move)
{
    // A move with neither originals nor placeholders has nothing to roll back.
    if (move.originals.isEmpty() && move.placeholderIDs.isEmpty())
        return;
    QSet<QString> pending = m_localState.pendingIDs();
    for (const QString &id : move.placeholderIDs)
        pending.remove(id);
    // Only the messages concerned: a whole new table would start a warm-up and a whole save.
    changeMessages(move.originals, move.placeholderIDs);
    m_localState.setPendingIDs(std::move(pending));
    scheduleSave();
}

void MailStore::checkMail(bool quiet)
{
    // syncAll reports whether any real engine synced. Only when none did and the call is not quiet
    // does the inbox get a fresh timestamp and a two-second toast.
    const bool anyReal = m_engineRoster.syncAll();
    if (anyReal || quiet)
        return;
    m_syncProgress.setUpdated(u"inbox"_qs, Timestamp::now());
    showToast(u"Sample mail is up to date"_qs, u"refresh"_qs, std::nullopt, 2);
}
