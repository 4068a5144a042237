/*
 * Turns waking, network path changes and app activation into reconnections or mail checks for the
 * one store it was started with. Nothing happens before start. Reconnect requests share one
 * single-shot timer, so a burst of events runs reconnectAll once, after the latest event's delay.
 */
#include "SyncKeeper.h"

#include "MailStore.h"
#include "Timestamp.h"

#include <algorithm>
#include <cmath>

SyncKeeper &SyncKeeper::shared()
{
    static SyncKeeper keeper;
    return keeper;
}

SyncKeeper::SyncKeeper(QObject *parent) : QObject(parent)
{
    m_pending.setSingleShot(true);
    connect(&m_pending, &QTimer::timeout, this, &SyncKeeper::reconnectAll);
}

void SyncKeeper::start(MailStore &store)
{
    // Only the first start with a store that is not sealed takes effect.
    if (m_store || store.reach() == StoreReach::sealed)
        return;
    m_store = &store;
}

void SyncKeeper::woke()
{
    if (m_store)
        reconnectSoon(timing.afterWake);
}

void SyncKeeper::pathChanged(Path path)
{
    if (!m_store)
        return;
    // Sorting makes the comparison ignore the order in which interfaces are reported.
    std::sort(path.interfaces.begin(), path.interfaces.end());
    // The first report only records the path: it is how things were at start.
    if (m_lastPath && path.satisfied && (!m_lastPath->satisfied || m_lastPath->interfaces != path.interfaces))
        reconnectSoon(timing.afterPathChange);
    m_lastPath = std::move(path);
}

void SyncKeeper::activated()
{
    if (!m_store)
        return;
    const auto &updated = m_store->syncProgress().lastUpdated();
    // With no updates recorded, the age is infinite, so a check always runs.
    const double newest = updated.isEmpty() ? -INFINITY : *std::max_element(updated.cbegin(), updated.cend());
    if (Timestamp::now() - newest > timing.staleAfter)
        m_store->checkMail(true);
}

void SyncKeeper::reconnectSoon(double seconds)
{
    // A newer event replaces the pending reconnection, with its own delay.
    m_pending.start(int(std::ceil(seconds * 1000)));
}

void SyncKeeper::reconnectAll()
{
    QStringList ids;
    // Demo accounts and accounts awaiting sign-in are skipped.
    for (const Account &account : m_store->accounts())
        if (!account.isDemo && !m_store->syncProgress().accountsNeedingSignIn().contains(account.id))
            ids.append(account.id);
    for (const QString &id : ids)
        m_store->reconnect(id);
}
