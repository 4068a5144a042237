#pragma once

#include "MessageBody.h"
#include "MessageSummary.h"
#include "OutgoingMessage.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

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

    // UIDs of one folder and the UIDVALIDITY they belong to: a UID names nothing in another
    // incarnation of the folder (0: not known, nothing to compare).
    struct FolderUIDs {
        QList<quint32> uids;
        quint32 uidValidity = 0;
        bool operator==(const FolderUIDs &) const = default;
    };
    // A folder's raw path to the UIDs of the messages concerned there.
    using UIDMap = QHash<QString, FolderUIDs>;

    // What a move made in its destination, filled in once the server has it: its undo takes back
    // these messages and no others. Empty while the move waits and when it failed.
    struct MoveReceipt {
        // The destination's UIDVALIDITY when the move landed.
        quint32 uidValidity = 0;
        // Source folder -> the UIDs its messages got in the destination, as the server named them.
        QHash<QString, QList<quint32>> created;
        // Source folder -> the destination's UIDNEXT before the move, where the server named no UIDs.
        QHash<QString, quint32> unnamedFrom;
    };

    // What the store changed at once for a move, so a move the server finally refuses can be taken
    // back: the records as they were, and the ids of the local copies made in the destination; and
    // where the engine notes what the server made of it.
    struct LocalMove {
        QList<MessageSummary> originals;
        QStringList placeholderIDs;
        std::shared_ptr<MoveReceipt> receipt;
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
    // The next `count` messages older than the oldest one held of the folder; never fails.
    virtual QCoro::Task<void> loadOlder(QString folder, int count) = 0;

    // Server actions. They run one after another in the order asked, each retried once on a new
    // connection; the fire-and-forget ones report a lasting failure with a toast and an activity
    // entry and never undo the caller's change, except a move, which gives the store `local` back.
    virtual void setFlags(UIDMap uids, QString flag, bool on) = 0;
    virtual void move(UIDMap uids, QString to, LocalMove local, std::function<void()> then = {}) = 0;
    // Undoes a move from `to` to `from`: moves back to `to` the messages the move made in `from`
    // (`receipt`), those the server named no UIDs for found by Message-ID (without angle brackets)
    // among the newer ones. Nothing once `from` was recreated.
    virtual void moveBack(std::shared_ptr<const MoveReceipt> receipt, QStringList messageIDs, QString from,
                          QString to) = 0;
    virtual void deleteForever(UIDMap uids) = 0;
    // Stores one message; the new UID when the server tells it or a search by its Message-ID finds
    // it. Throws the server's error.
    virtual QCoro::Task<std::optional<quint32>> append(QString folder, QByteArray data, QStringList flags) = 0;
    // Awaited when a submission reaches a stage, before it goes on; see `send`.
    using SubmissionMark = std::function<QCoro::Task<void>(OutgoingMessage::Submission)>;

    // Submits one outbox message, files the Sent copy where the provider keeps none and deletes the
    // draft it replaces; gives the Message-ID written into it (without angle brackets). Throws what
    // kept the message from being accepted, with a sentence for the user. `mark` hears
    // `possiblyAccepted` before the end of the data goes out (what it throws stops the message there)
    // and `accepted` once the server has taken it.
    virtual QCoro::Task<QString> send(OutgoingMessage message, SubmissionMark mark = {}) = 0;
    // For a message the server has already taken: files the Sent copy where the provider keeps none
    // and deletes the draft it replaces, as a send does after the dialogue; gives the Message-ID.
    // Never throws: the message has gone whatever happens to its copy.
    virtual QCoro::Task<QString> fileSent(OutgoingMessage message) = 0;
};
