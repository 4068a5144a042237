#pragma once

#include "SyncStatus.h"

#include "Account.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// Where the accounts' synchronisation stands: each account's phase, when each last finished a pass, and
// which accounts wait for the user to sign in again; and the "Updated …" line drawn from them.
//
// Invariants:
// - a setter, of a whole value or of one account's entry, stores its value and tells its field through the
//   outlet exactly once when the value differs from the one held, never when it is equal;
// - while any account connects or syncs the line says so, whatever else stands; an error's own sentence
//   shows only while a real account exists (a sample account's error is not the user's business);
// - the time of the line is the latest pass of any account, or now when none has finished one.
class SyncProgress {
public:
    enum class Field { accountsNeedingSignIn, syncState, lastUpdated, count };

    struct Source {
        std::function<const QList<Account> &()> accounts;
    };

    struct Outlet {
        std::function<void(Field)> changed;
    };

    SyncProgress(Source source, Outlet outlet);

    const QSet<QString> &accountsNeedingSignIn() const { return m_accountsNeedingSignIn; }
    void setAccountsNeedingSignIn(QSet<QString> value);
    const QHash<QString, SyncStatus> &syncState() const { return m_syncState; }
    void setSyncState(QHash<QString, SyncStatus> value);
    // Seconds since 1970 of each account's last finished pass.
    const QHash<QString, double> &lastUpdated() const { return m_lastUpdated; }
    void setLastUpdated(QHash<QString, double> value);
    // One account's entry, changed in place and told as the setters of the whole value tell.
    void setStatus(const QString &accountID, SyncStatus status);
    void setUpdated(const QString &accountID, double time);

    // Whether a pass is under way (connecting or syncing) for any account, or for the one given.
    bool checking() const;
    bool checking(const QString &accountID) const;

    QString updatedText(double now) const;
    // "Updated just now", "Updated N min ago" or "Updated at <time>" for mail last checked at `latest`.
    static QString updatedAgo(double latest, double now);

private:
    template<typename T>
    void put(Field field, QHash<QString, T> &entries, const QString &accountID, T value);

    Source m_source;
    Outlet m_outlet;
    QSet<QString> m_accountsNeedingSignIn;
    QHash<QString, SyncStatus> m_syncState;
    QHash<QString, double> m_lastUpdated;
};
