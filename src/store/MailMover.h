#pragma once

#include "AccountEngine.h"
#include "UndoAction.h"

#include "Account.h"
#include "Folder.h"
#include "MessageSummary.h"
#include "MessageTable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// Moving and deleting mail: each message changed here at once and handed to its account's engine, and
// the undo a move leaves. The targets come resolved (conversations widened) from the store.
//
// Invariants:
// - a move to a role goes, for each message, to its own account's folder of that role; an account
//   without one keeps its mail and is named, and when nothing could move nothing changes and no undo
//   entry is left;
// - a real account's message moved within the account shows at once as a placeholder (UID 0, a pending
//   id) until the server's copy arrives; a sample account's gets its copy's id at once;
// - only messages with a UID reach a server, grouped by folder under the folder's UIDVALIDITY;
// - the undo of a move puts the messages back as they were, drops their copies and has each account's
//   engine move the server copies back, found through the receipt the engine filled for that move;
// - a move across accounts leaves no undo entry; its copy shows at once, and the original leaves its
//   server only once the copy was appended, else it comes back;
// - a move the user did not ask for (a blocked sender's mail arriving) leaves no undo entry and leaves
//   focus and selection alone;
// - a transfer or an undo that runs after the mover is gone changes nothing.
class MailMover {
public:
    // Account id to the folder grouping of its UIDs.
    using Grouping = QHash<QString, AccountEngine::UIDMap>;

    // What moving reaches outside the mover; the store implements it.
    struct Outlet {
        std::function<const MessageTable &()> messages;
        std::function<const Account *(const QString &accountID)> account;
        std::function<std::optional<Folder>(const QString &accountID, FolderRole role)> folder;
        std::function<std::optional<Folder>(const QString &accountID, const QString &rawPath)> folderAt;
        std::function<FolderRole(const MessageSummary &message)> role;
        std::function<std::shared_ptr<AccountEngine>(const QString &accountID)> engine;
        // One message stored or taken away in place, so the store's caches follow.
        std::function<void(const MessageSummary &message)> put;
        std::function<void(const QString &id)> remove;
        // Gives `to` the body held for `from`, when one is.
        std::function<void(const QString &from, const QString &to)> copyBody;
        // A placeholder joins or leaves the ids waiting for their server copy.
        std::function<void(const QString &id, bool pending)> setPending;
        // The message to focus once `leaving` is gone from the list; none when nothing should be.
        std::function<std::optional<QString>(const QSet<QString> &leaving)> nextFocus;
        std::function<void(const QString &id)> open;
        // The next row focused, else nothing focused and nothing selected.
        std::function<void(const std::optional<QString> &next)> focusAfterMove;
        std::function<void(const std::optional<QString> &focused, QSet<QString> selected)> select;
        std::function<void(UndoAction action)> pushUndo;
        // What a toast's Undo runs: the newest undo entry.
        std::function<void()> undoLast;
        std::function<void(const QString &message, const QString &icon, const std::optional<QString> &actionTitle,
                           double seconds, std::function<void()> action)>
            toast;
        // The inboxes' mail changed: the Dock badge follows.
        std::function<void()> inboxesChanged;
        std::function<void()> save;
    };

    explicit MailMover(Outlet outlet);
    MailMover(const MailMover &) = delete;
    MailMover &operator=(const MailMover &) = delete;

    // Unknown ids and placeholders (UID 0) left out.
    Grouping grouped(const QList<QString> &ids) const;
    // The message's UID with the UIDVALIDITY of its folder as the store holds it.
    AccountEngine::UIDMap serverUID(const MessageSummary &message) const;

    // Removes the messages here and on their servers; no undo.
    void deleteForever(const QList<QString> &targets);
    // Moves the messages to their own account's folder of `role`; `verb` names the move in the toast and
    // the undo entry.
    void moveToRole(const QList<QString> &targets, FolderRole role, const QString &verb);
    // Moves the messages to one folder; messages of other accounts are copied across and deleted at
    // their source.
    void moveToFolder(const QList<QString> &targets, const Folder &folder);
    // Messages already in a Trash folder are deleted for good, the others moved to Trash.
    void trash(const QList<QString> &targets);
    // A move the user did not ask for: no undo entry, focus and selection left alone, one toast.
    void systemMove(const QList<QString> &ids, FolderRole role, const QString &verb);

private:
    using Self = std::weak_ptr<MailMover *const>;

    struct MovedPair {
        MessageSummary before;
        MessageSummary after;
        // What the server made of the move, for its undo.
        std::shared_ptr<const AccountEngine::MoveReceipt> receipt;
    };

    // Adds the message's UID to `uids`, under its folder's UIDVALIDITY the first time the folder comes.
    void addServerUID(AccountEngine::UIDMap &uids, const MessageSummary &message) const;
    // Relocates each target to its account's folder of `role` and hands the moves to the engines;
    // accounts without such a folder are named in `lacking`.
    QList<MovedPair> relocateToRole(const QList<QString> &targets, FolderRole role, QList<QString> &lacking);
    // "Archived 1 message", "Archived 3 messages".
    static QString movedText(const QString &verb, qsizetype count);
    // Stores the message's copy in `folder` in place of the message and gives the copy.
    MessageSummary relocate(const MessageSummary &message, const Folder &folder);
    UndoAction moveUndo(const QList<MovedPair> &moved, const QString &verb);
    void undoMove(const QList<MovedPair> &moved);
    // Hands each account's moved messages to its engine, to the folder `destination` names for the
    // account (none: that account is skipped); placeholders stay local.
    void handOffMoves(QList<MovedPair> &moved,
                      const std::function<std::optional<QString>(const QString &accountID)> &destination);
    // Shows the local copy in `folder` of another account at once and moves the message there in the
    // background: download, append, delete at the source. A failure brings the message back.
    void copyAcross(const MessageSummary &message, const Folder &folder);
    static QCoro::Task<void> transferAcross(Self self, std::shared_ptr<AccountEngine> source,
                                            std::shared_ptr<AccountEngine> destination, MessageSummary message,
                                            Folder folder, QString copyID);

    Outlet m_outlet;
    // Lets transfers and undo entries that outlive the mover find it gone.
    std::shared_ptr<MailMover *const> m_self = std::make_shared<MailMover *const>(this);
};
