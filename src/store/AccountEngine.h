#pragma once

#include "MessageBody.h"
#include "MessageSummary.h"

#include <QByteArray>
#include <QStringList>

#include <qcoro/qcorotask.h>

// What the store holds of an account's synchroniser. The sync layer implements it; the store owns
// one per real account and never reaches further down.
class AccountEngine {
public:
    // A message downloaded whole: its parsed body, the server's bytes and the list preview of its
    // text (made by the sync layer, which owns the preview rule).
    struct Download {
        MessageBody body;
        QByteArray raw;
        QString preview;
    };

    virtual ~AccountEngine() = default;

    // Starts the poll loop and the IDLE watch; a second start replaces both.
    virtual void start() = 0;
    // Cancels the loops and closes the connections; returns at once.
    virtual void stop() = 0;
    // One synchronisation of the account (coalesced with a running one); never fails.
    virtual QCoro::Task<void> syncOnce(QStringList folders, bool inboxOnly) = 0;
    // The account's stored sign-in no longer works.
    virtual bool needsSignIn() const = 0;
    // Downloads one message on the action connection (one retry after a drop or a token problem);
    // throws the final error, whose description is a sentence for the reader.
    virtual QCoro::Task<Download> fetchBody(MessageSummary message) = 0;
    // Queues bodies to fetch ahead in the background; returns at once and never reports errors.
    virtual void prefetch(QStringList ids) = 0;
};
