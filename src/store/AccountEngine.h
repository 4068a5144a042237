#pragma once

#include <QStringList>

#include <qcoro/qcorotask.h>

// What the store holds of an account's synchroniser. The sync layer implements it; the store owns
// one per real account and never reaches further down.
class AccountEngine {
public:
    virtual ~AccountEngine() = default;

    // Starts the poll loop and the IDLE watch; a second start replaces both.
    virtual void start() = 0;
    // Cancels the loops and closes the connections; returns at once.
    virtual void stop() = 0;
    // One synchronisation of the account (coalesced with a running one); never fails.
    virtual QCoro::Task<void> syncOnce(QStringList folders, bool inboxOnly) = 0;
    // The account's stored sign-in no longer works.
    virtual bool needsSignIn() const = 0;
};
