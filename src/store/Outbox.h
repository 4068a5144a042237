#pragma once

#include "ComposeRequest.h"
#include "StoreClock.h"

#include "Account.h"
#include "ActivityItem.h"
#include "Folder.h"
#include "OutgoingMessage.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AccountEngine;

// The messages queued to send, now or later, and their delivery: once a second the loop hands every
// due message to its account's engine (a sample account only pretends), and the outcome either takes
// the message out of the outbox or leaves it there with the reason it did not go.
//
// Invariants:
// - a message is handed to delivery at most once at a time (`sendingIDs`); while it is being delivered,
//   taking it back, Send Now and the user's word that it arrived leave it alone;
// - a message whose delivery failed waits for the user's Send Now, except one whose server could not be
//   reached before any of it went out: that one goes again, once, when its account's server next answers;
// - a message keeps the Message-ID it was queued with, so every delivery of it sends the same one;
// - how far a submission got is on disk before the dialogue goes on; when that cannot be written the
//   message does not go;
// - a message that may have reached the server (its submission recorded, or found in the outbox at
//   start) is first looked for in the server's Sent folder, and one the server may hold but did not
//   file waits for the user instead of going a second time;
// - a queued message is on disk before `enqueue` returns, in a file of its own that no other write
//   delays; that file goes once the message has left the outbox;
// - a delivered message leaves the outbox at once and the state is written at once;
// - the loop, once started, runs for the outbox's life; a delivery that ends after the outbox is gone
//   changes nothing.
class Outbox {
public:
    enum class Change { outgoing, sending };
    enum class Save { later, now };

    // What sending reaches outside the outbox; the store implements it.
    struct Outlet {
        std::function<std::shared_ptr<StoreClock>()> clock;
        // After every assignment of the outbox or of the set being delivered; `differs` when its value
        // changed.
        std::function<void(Change change, bool differs)> changed;
        std::function<const Account *(const QString &accountID)> account;
        std::function<std::optional<Folder>(const QString &accountID, FolderRole role)> folder;
        // None when nothing can be sent.
        std::function<std::shared_ptr<AccountEngine>(const QString &accountID)> engine;
        // Whether the account's Sent folder on the server holds a message with the Message-ID.
        std::function<QCoro::Task<bool>(std::shared_ptr<AccountEngine> engine, QString accountID, QString messageID)>
            inServerSent;
        // What a delivery changes in the mail: the local Sent copy unless the server's is `filed`, the
        // replaced draft, the answered message, the no-reply reminder.
        std::function<void(const OutgoingMessage &message, const QString &messageID, const Account &account,
                           bool filed)>
            delivered;
        // Opens a composer on a message taken back.
        std::function<void(const ComposeRequest &request, const OutgoingMessage &message)> reopen;
        // Leads the window to the outbox list.
        std::function<void()> showOutbox;
        std::function<void(ActivityItem::Kind kind, const QString &title, const QString &detail)> log;
        std::function<void(const QString &message, const QString &icon, const std::optional<QString> &actionTitle,
                           double seconds, std::function<void()> action)>
            toast;
        std::function<void(Save when)> save;
        // Writes the state file at once; the future tells whether it reached the disk.
        std::function<QFuture<bool>()> writeDurably;
        // Makes a message just queued durable in a file of its own, without waiting behind other
        // writes; false when it did not reach the disk.
        std::function<bool(const OutgoingMessage &message)> keep;
        // Drops that file once the message has left the outbox, behind the state's next write.
        std::function<void(const QString &id)> forget;
        // A time to send in the user's words.
        std::function<QString(double date)> dateText;
        // Where the staged copies of attachments are kept.
        std::function<QString()> dataRoot;
    };

    explicit Outbox(Outlet outlet);
    Outbox(const Outbox &) = delete;
    Outbox &operator=(const Outbox &) = delete;

    const QList<OutgoingMessage> &outgoing() const { return m_outgoing; }
    void setOutgoing(QList<OutgoingMessage> value);
    // The outbox as saved when the program last stopped: each message may have gone just before.
    void restore(QList<OutgoingMessage> saved);
    const QSet<QString> &sendingIDs() const { return m_sendingIDs; }

    // Queues a composed message: due after `undoSeconds` (none when below 0), or at its own `sendAt`
    // when scheduled. False, with nothing queued, when the message could not be made durable: the
    // composer stays open with `unsavedNotice`.
    bool enqueue(OutgoingMessage message, bool scheduled, double undoSeconds);
    static QString unsavedNotice();
    // Takes a waiting or failed message back out of the outbox, into a composer when `reopen`.
    void cancel(const QString &id, bool reopen);
    // Makes a waiting or failed message due at once; one held because its submission may have
    // reached the server is then sent again, as the user chose.
    void sendNow(const QString &id);
    // The user's word that a message held because its submission may have reached the server did
    // arrive: at the next tick it completes as delivered, its copy filed in Sent, without a second send.
    void confirmSent(const QString &id);
    // The account's server answered again: messages that failed only because it could not be reached go now.
    void networkReturned(const QString &accountID);
    // Drops the messages of a removed account unsent, an error entry each.
    void dropAccount(const QString &accountID);

    // Starts the loop that hands due messages to delivery once a second; it runs for the outbox's life.
    void start();
    bool running() const { return bool(m_tick); }

private:
    using Self = std::weak_ptr<Outbox *const>;

    void setSendingIDs(QSet<QString> value);
    void flush();
    static QCoro::Task<void> deliver(Self self, OutgoingMessage message);
    // Records on disk how far the outgoing message's submission got before the dialogue goes on;
    // throws at `possiblyAccepted` when that record cannot be written, so the message does not go.
    static QCoro::Task<void> recordSubmission(Self self, QString id, OutgoingMessage::Submission reached);
    void markSubmission(const QString &id, std::optional<OutgoingMessage::Submission> submission);
    // `filed`: the server's Sent copy is already there, so no local one is added.
    void delivered(const OutgoingMessage &message, const QString &messageID, const Account &account, bool filed);
    // `unreachable`: the server could not be reached, so the message goes again when it answers.
    void failed(const OutgoingMessage &message, const QString &error, bool unreachable);
    // Takes the message out of the outbox for good.
    void drop(const QString &id);

    Outlet m_outlet;
    QList<OutgoingMessage> m_outgoing;
    QSet<QString> m_sendingIDs;
    // Found in the outbox at start: each may have gone just before the program ended.
    QSet<QString> m_unconfirmedIDs;
    // Failed while their server could not be reached, before any of them went out.
    QSet<QString> m_waitingForNetwork;
    // The pending wake-up of the loop; once set, always set.
    StoreClock::Wake m_tick;
    // Lets deliveries and toast actions that outlive the outbox find it gone.
    std::shared_ptr<Outbox *const> m_self = std::make_shared<Outbox *const>(this);
};
