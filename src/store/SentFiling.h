#pragma once

#include "Account.h"
#include "Folder.h"
#include "MessageBody.h"
#include "MessageSummary.h"
#include "MessageTable.h"
#include "OutgoingMessage.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AccountEngine;

// What a delivered message changes in the mail: its copy in Sent, the draft it replaced, the message it
// answered and the no-reply reminder it asked for; and whether the server's Sent folder already holds
// a message, so that one which may have gone before a restart is not sent twice.
//
// Invariants:
// - a delivered message leaves exactly one copy in Sent: the server's when it filed one, else a local
//   copy, numbered after the Sent folder's own on a sample account and held as a placeholder until the
//   server's arrives on a real one; an account without a Sent folder gets none;
// - the replaced draft goes only from its own account's Drafts folder, by its UID;
// - the answered message is marked answered here and on its server (when it has a server UID), no longer
//   waits for the user's reply, and is archived when the message asked for it;
// - everyone written to or copied is a known sender from then on;
// - the Sent folder is looked at by a pass of its own: a pass turned away by one already running is asked
//   for again once that one ends, at most three times; an unreachable server or a look that ends after
//   the part is gone answers no.
class SentFiling {
public:
    // What filing reaches outside itself; the store implements it.
    struct Outlet {
        std::function<double()> now;
        std::function<const MessageTable &()> messages;
        std::function<std::optional<Folder>(const QString &accountID, FolderRole role)> folder;
        // When the account's last pass ended; it changes with every pass that ends.
        std::function<double(const QString &accountID)> lastUpdated;
        // Whether a pass of the account is connecting or running.
        std::function<bool(const QString &accountID)> passRunning;
        std::function<void(const MessageSummary &message)> setMessage;
        std::function<void(const QString &id, const MessageBody &body)> setBody;
        // Takes the message and its body out of the store.
        std::function<void(const QString &id)> remove;
        // Holds a local copy as a placeholder until the server's copy replaces it.
        std::function<void(const QString &id)> awaitServerCopy;
        // Adds lower-cased addresses to the known senders.
        std::function<void(const QList<QString> &addresses)> knowSenders;
        // The conversation of the message no longer waits for the user's reply, also after the next pass.
        std::function<void(const QString &id)> replied;
        // Sets the message's answered flag on its server.
        std::function<void(const MessageSummary &message)> flagAnswered;
        std::function<void(const QString &id)> archive;
        // Reminds the user when no reply to the sent message has come by `at`.
        std::function<void(const QString &messageID, const QString &subject, double at)> remindIfNoReply;
    };

    explicit SentFiling(Outlet outlet);
    SentFiling(const SentFiling &) = delete;
    SentFiling &operator=(const SentFiling &) = delete;

    // Whether the account's Sent folder on the server holds a message with the Message-ID.
    QCoro::Task<bool> inServerSent(std::shared_ptr<AccountEngine> engine, QString accountID, QString messageID);
    // What a delivery changes in the mail; `filed`: the server's Sent copy is already in the store, so
    // no local one is added.
    void delivered(const OutgoingMessage &message, const QString &messageID, const Account &account, bool filed);
    // A message the store shows in `folder` before the server has it (a sent copy, a sample draft): read,
    // dated now, with the outgoing message's fields and body; id and UID are the caller's.
    std::pair<MessageSummary, MessageBody> localCopy(const OutgoingMessage &message, const QString &folder,
                                                     const QString &messageID) const;

private:
    using Self = std::weak_ptr<SentFiling *const>;

    static SentFiling *alive(const Self &self);
    static QCoro::Task<bool> lookInSent(Self self, std::shared_ptr<AccountEngine> engine, QString accountID,
                                        QString messageID);
    void addSentCopy(const OutgoingMessage &message, const QString &messageID, const Account &account);

    Outlet m_outlet;
    // Lets a look at Sent that ends after the part is gone find it gone.
    std::shared_ptr<SentFiling *const> m_self = std::make_shared<SentFiling *const>(this);
};
