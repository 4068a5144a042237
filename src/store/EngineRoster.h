#pragma once

#include "AccountEngine.h"
#include "PendingAction.h"
#include "StoreReach.h"

#include "Account.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class AsyncLock;

// The engines of the real accounts and their queues of server actions: each engine made on first use and
// kept until it is dropped or replaced.
//
// Invariants:
// - an account has at most one engine; a sample account, an unknown one, a sealed store or a missing factory
//   has none;
// - an account's action queue outlives its engines: a replaced engine's actions finish before its
//   successor's start, because both take turns on the same queue;
// - a dropped engine is stopped before it leaves the roster;
// - `changed` follows every change of the set of engines, and nothing else;
// - the kept actions of an account stay in the order asked, outlive its engines and the program (`save`
//   follows every change of them), and go with the account.
class EngineRoster {
public:
    // Makes the engine of a real account; none when it cannot.
    using Factory = std::function<std::shared_ptr<AccountEngine>(const QString &accountID)>;

    // What the roster reads of the store.
    struct Source {
        // The accounts, in the store's order.
        const QList<Account> &accounts;
        // A sealed store makes and starts no engine.
        StoreReach reach;
    };
    // What the roster tells the store.
    struct Outlet {
        std::function<void()> changed;
        std::function<void()> save;
    };

    EngineRoster(Source source, Outlet outlet);
    EngineRoster(const EngineRoster &) = delete;
    EngineRoster &operator=(const EngineRoster &) = delete;

    void setFactory(Factory factory) { m_factory = std::move(factory); }
    const QHash<QString, std::shared_ptr<AccountEngine>> &engines() const { return m_engines; }
    // The account's engine, made on first use and kept; none in a sealed store, without a factory, for an
    // unknown account or a sample one. Not started.
    std::shared_ptr<AccountEngine> engine(const QString &accountID);
    // The account's queue of server actions, shared by its engines one after another: an engine
    // replaced on wake or a network change finishes its actions before its successor's start.
    std::shared_ptr<AsyncLock> actionQueue(const QString &accountID);
    // Every real account's engine, started. Nothing in a sealed store.
    void startAll();
    // Stops the account's engine and lets it go; the next engine() makes a new one.
    void drop(const QString &accountID);
    // Starts a pass of every real account's engine; whether there is a real account at all.
    bool syncAll();

    // ---- server actions kept while their server could not be reached ----
    const QList<PendingAction> &pending() const { return m_pending; }
    void restorePending(QList<PendingAction> actions) { m_pending = std::move(actions); }
    bool hasPending(const QString &accountID) const;
    // The oldest kept action of the account.
    std::optional<PendingAction> nextPending(const QString &accountID) const;
    std::optional<PendingAction> newestPending(const QString &accountID) const;
    // Keeps the action after the account's others.
    void keep(PendingAction action);
    // Forgets the kept action with this id (sent or given up).
    void settle(const QString &actionID);
    // Forgets every kept action of the account.
    void forgetPending(const QString &accountID);

private:
    const Account *account(const QString &accountID) const;

    Source m_source;
    Outlet m_outlet;
    Factory m_factory;
    QHash<QString, std::shared_ptr<AccountEngine>> m_engines;
    QHash<QString, std::shared_ptr<AsyncLock>> m_actionQueues;
    QList<PendingAction> m_pending;
};
