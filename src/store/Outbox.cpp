// The outbox: queueing with undo send and send later, the loop that hands due messages to delivery, and
// delivery itself, once per message across failures and restarts.

#include "Outbox.h"

#include "IMAPClient.h"

#include "AccountEngine.h"
#include "MIMEBuilder.h"
#include "MailError.h"
#include "StagedCopies.h"

#include <QStringList>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

// The outbox looks for due messages this often (seconds): an undo-send delay ends at most this late.
constexpr double outboxTick = 1;
// A sample account pretends the server took this long (seconds).
constexpr double samplePause = 0.4;

// Each address's name, else the first non-empty piece of its address split at "@".
QString recipientNames(const QList<MailAddress> &addresses)
{
    QStringList names;
    for (const MailAddress &address : addresses) {
        if (!address.name.isEmpty()) {
            names.append(address.name);
            continue;
        }
        QString piece;
        for (const QString &part : address.email.split(u'@')) {
            if (!part.isEmpty()) {
                piece = part;
                break;
            }
        }
        names.append(piece.isEmpty() ? address.email : piece);
    }
    return names.join(u", ");
}

qsizetype positionOf(const QList<OutgoingMessage> &outgoing, const QString &id)
{
    for (qsizetype i = 0; i < outgoing.size(); ++i) {
        if (outgoing[i].id == id)
            return i;
    }
    return -1;
}

} // namespace

Outbox::Outbox(Outlet outlet) : m_outlet(std::move(outlet)) {}

void Outbox::setOutgoing(QList<OutgoingMessage> value)
{
    const bool differs = !(m_outgoing == value);
    m_outgoing = std::move(value);
    m_outlet.changed(Change::outgoing, differs);
}

void Outbox::setSendingIDs(QSet<QString> value)
{
    const bool differs = !(m_sendingIDs == value);
    m_sendingIDs = std::move(value);
    m_outlet.changed(Change::sending, differs);
}

void Outbox::restore(QList<OutgoingMessage> saved)
{
    for (const OutgoingMessage &message : saved)
        m_unconfirmedIDs.insert(message.id);
    setOutgoing(std::move(saved));
}

QString Outbox::unsavedNotice()
{
    return u"The outbox couldn't be saved, so the message wasn't sent. Make room on the disk, then send it again."_qs;
}

void Outbox::drop(const QString &id)
{
    QList<OutgoingMessage> outgoing = m_outgoing;
    outgoing.removeIf([&](const OutgoingMessage &each) { return each.id == id; });
    setOutgoing(std::move(outgoing));
    // The state without the message is queued before its own file goes: a crash between the two
    // leaves the message in one of them, and a message found at start is looked for in Sent first.
    m_outlet.save(Save::now);
    m_outlet.forget(id);
}

bool Outbox::enqueue(OutgoingMessage message, bool scheduled, double undoSeconds)
{
    message.isScheduled = scheduled;
    if (!scheduled)
        message.sendAt = m_outlet.clock()->now() + std::max(0.0, undoSeconds);
    // Fixed now, so a delivery retried after a failure or a crash sends the same Message-ID.
    if (!message.messageID)
        message.messageID = MIMEBuilder::newMessageID(message.from);
    // The UID of the replaced draft means something only under the UIDVALIDITY it was stored with: a
    // recreated folder gives the UID to another message. Without that pair the old copy stays.
    const Account *account = m_outlet.account(message.accountID);
    if (message.draftUID && !message.draftUIDValidity && !(account && account->isDemo))
        message.draftUID.reset();
    // The composer closes once this returns: from here on the message must survive a crash.
    if (!m_outlet.keep(message))
        return false;
    QList<OutgoingMessage> outgoing = m_outgoing;
    outgoing.append(message);
    setOutgoing(std::move(outgoing));
    start();
    m_outlet.save(Save::later);

    auto undo = [self = Self(m_self), id = message.id] {
        if (const std::shared_ptr<Outbox *const> outbox = self.lock())
            (*outbox)->cancel(id, true);
    };
    if (scheduled) {
        const QString when = m_outlet.dateText(message.sendAt);
        m_outlet.log(ActivityItem::Kind::scheduled, u"Scheduled for "_qs + when, message.subject);
        m_outlet.toast(u"Will send "_qs + when, u"time-schedule"_qs, u"Undo"_qs, 4, undo);
    } else if (undoSeconds >= 1) {
        m_outlet.toast(u"Sending…"_qs, u"mail-send-02"_qs, u"Undo"_qs, undoSeconds, undo);
    }
    return true;
}

void Outbox::cancel(const QString &id, bool reopen)
{
    const qsizetype index = positionOf(m_outgoing, id);
    if (index < 0 || m_sendingIDs.contains(id)) {
        m_outlet.toast(u"It has already gone"_qs, u"mail-send-02"_qs, std::nullopt, 2, {});
        return;
    }
    const OutgoingMessage message = m_outgoing[index];
    // Written at once: an outbox still holding the message after a crash would send what the user
    // took back.
    drop(id);
    m_outlet.log(ActivityItem::Kind::undone, u"Didn't send “"_qs + message.subject + u"”"_qs,
                 recipientNames(message.to));
    if (!reopen) {
        StagedCopies::remove(message.attachments, m_outlet.dataRoot());
        return;
    }
    ComposeRequest request;
    request.kind = ComposeRequest::Kind::draft;
    request.messageID = message.replyToMessageID;
    QStringList to;
    for (const MailAddress &address : message.to)
        to.append(address.plain());
    request.to = to.join(u", ");
    request.subject = message.subject;
    request.body = message.html;
    request.bodyIsHTML = true;
    m_outlet.reopen(request, message);
}

void Outbox::sendNow(const QString &id)
{
    const qsizetype index = positionOf(m_outgoing, id);
    if (index < 0 || m_sendingIDs.contains(id))
        return;
    QList<OutgoingMessage> outgoing = m_outgoing;
    OutgoingMessage &message = outgoing[index];
    message.sendAt = m_outlet.clock()->now();
    // Scheduled, so it stays in the scheduled list until it has gone.
    message.isScheduled = true;
    message.deliveryError.reset();
    message.submission.reset();
    setOutgoing(std::move(outgoing));
    start();
    m_outlet.save(Save::later);
}

void Outbox::networkReturned(const QString &accountID)
{
    const QSet<QString> waiting = m_waitingForNetwork;
    for (const QString &id : waiting) {
        const qsizetype index = positionOf(m_outgoing, id);
        if (index >= 0 && m_outgoing[index].accountID != accountID)
            continue;
        m_waitingForNetwork.remove(id);
        if (index >= 0 && m_outgoing[index].deliveryError && !m_outgoing[index].submission)
            sendNow(id);
    }
}

void Outbox::confirmSent(const QString &id)
{
    const qsizetype index = positionOf(m_outgoing, id);
    if (index < 0 || m_sendingIDs.contains(id) || !m_outgoing[index].submission)
        return;
    QList<OutgoingMessage> outgoing = m_outgoing;
    OutgoingMessage &message = outgoing[index];
    message.sendAt = m_outlet.clock()->now();
    message.deliveryError.reset();
    message.submission = OutgoingMessage::Submission::accepted;
    setOutgoing(std::move(outgoing));
    start();
    m_outlet.save(Save::later);
}

void Outbox::dropAccount(const QString &accountID)
{
    QStringList dropped;
    for (const OutgoingMessage &each : m_outgoing) {
        if (each.accountID != accountID)
            continue;
        // Dropped unsent: the user learns which mail will not go.
        m_outlet.log(ActivityItem::Kind::error, u"Couldn't send “"_qs + each.subject + u"”"_qs,
                     u"Its account was removed."_qs);
        dropped.append(each.id);
    }
    for (const QString &id : dropped)
        drop(id);
}

void Outbox::start()
{
    if (m_tick)
        return;
    // The wake belongs to the outbox, so the loop ends with it.
    m_tick = m_outlet.clock()->after(outboxTick, [this] {
        m_tick.reset();
        start();
        flush();
    });
}

void Outbox::flush()
{
    const double now = m_outlet.clock()->now();
    QList<OutgoingMessage> due;
    for (const OutgoingMessage &message : m_outgoing) {
        // A failed message waits for the user's Send Now, or for its server to answer again.
        if (!message.deliveryError && message.sendAt <= now && !m_sendingIDs.contains(message.id))
            due.append(message);
    }
    for (const OutgoingMessage &message : due) {
        QSet<QString> sending = m_sendingIDs;
        sending.insert(message.id);
        setSendingIDs(std::move(sending));
        deliver(m_self, message);
    }
}

QCoro::Task<void> Outbox::deliver(Self self, OutgoingMessage message)
{
    Outbox *outbox = *self.lock();
    const Account *found = outbox->m_outlet.account(message.accountID);
    if (!found) {
        // The account was removed: its mail goes with it, without a word.
        outbox->drop(message.id);
        StagedCopies::remove(message.attachments, outbox->m_outlet.dataRoot());
    } else {
        const Account account = *found;
        const QString fresh = MIMEBuilder::newMessageID(message.from);
        const QString messageID = MIMEBuilder::messageIDOf(message, fresh).value_or(fresh);
        std::optional<QString> sentAs;
        QString error;
        bool unreachable = false;
        bool filed = false;
        if (account.isDemo) {
            // Sample accounts have no server: the message is taken as sent after a short pause.
            std::shared_ptr<StoreClock> clock = outbox->m_outlet.clock();
            auto pause = clock->sleep(samplePause);
            co_await pause;
            sentAs = messageID;
        } else if (std::shared_ptr<AccountEngine> engine = outbox->m_outlet.engine(account.id)) {
            // The engine files the Sent copy before it reports a message sent, and the outbox is written
            // only after that: a copy in Sent under the queued Message-ID means the program ended after the
            // server took the message, and sending it again would deliver it twice. Entries written by
            // versions without the submission mark may have gone too, so every one left at start is looked for.
            using Submission = OutgoingMessage::Submission;
            const bool unconfirmed = outbox->m_unconfirmedIDs.remove(message.id);
            if ((unconfirmed || message.submission) && message.messageID) {
                auto looking = outbox->m_outlet.inServerSent(engine, account.id, *message.messageID);
                filed = co_await looking;
                if (self.expired())
                    co_return;
            }
            if (!filed && message.submission == Submission::accepted) {
                // The server took it and the program ended before its copy was filed.
                auto filing = engine->fileSent(message);
                sentAs = co_await filing;
            } else if (!filed && message.submission) {
                // The end of the data went out and no answer was recorded: only the recipients can tell.
                error = u"Sending was cut off just as the server was taking this message, so it may have "
                        u"arrived. Ask a recipient before you send it again."_qs;
            } else if (!filed) {
                const QString id = message.id;
                auto mark = [self, id](Submission reached) {
                    return recordSubmission(self, id, reached);
                };
                try {
                    sentAs = co_await engine->send(message, mark);
                } catch (...) {
                    error = MailError::describe(std::current_exception());
                    unreachable = IMAPClient::isUnreachable(std::current_exception());
                }
            }
        } else {
            error = MailError::closed().errorDescription();
        }
        const std::shared_ptr<Outbox *const> held = self.lock();
        if (!held)
            co_return;
        outbox = *held;
        if (filed)
            outbox->delivered(message, messageID, account, true);
        else if (sentAs)
            outbox->delivered(message, *sentAs, account, false);
        else
            outbox->failed(message, error, unreachable);
    }
    QSet<QString> sending = outbox->m_sendingIDs;
    sending.remove(message.id);
    outbox->setSendingIDs(std::move(sending));
}

void Outbox::markSubmission(const QString &id, std::optional<OutgoingMessage::Submission> submission)
{
    const qsizetype index = positionOf(m_outgoing, id);
    if (index < 0)
        return;
    QList<OutgoingMessage> outgoing = m_outgoing;
    outgoing[index].submission = submission;
    setOutgoing(std::move(outgoing));
}

QCoro::Task<void> Outbox::recordSubmission(Self self, QString id, OutgoingMessage::Submission reached)
{
    const std::shared_ptr<Outbox *const> held = self.lock();
    if (!held)
        throw MailError::closed();
    Outbox *outbox = *held;
    outbox->markSubmission(id, reached);
    QFuture<bool> writing = outbox->m_outlet.writeDurably();
    const bool written = co_await writing;
    // Once the server has the message, failing it now would invite the user to send it twice.
    if (written || reached == OutgoingMessage::Submission::accepted)
        co_return;
    if (const std::shared_ptr<Outbox *const> still = self.lock())
        (*still)->markSubmission(id, std::nullopt);
    throw MailError::server(u"The outbox couldn't be saved, so the message wasn't sent. Make room on the disk, "
                            u"then choose Send Now."_qs);
}

void Outbox::delivered(const OutgoingMessage &message, const QString &messageID, const Account &account, bool filed)
{
    const QString names = recipientNames(message.to);
    QList<OutgoingMessage> outgoing = m_outgoing;
    outgoing.removeIf([&](const OutgoingMessage &each) { return each.id == message.id; });
    setOutgoing(std::move(outgoing));
    // Delivery read the files before sending; the sent copy holds its own bytes.
    StagedCopies::remove(message.attachments, m_outlet.dataRoot());
    m_outlet.delivered(message, messageID, account, filed);
    m_outlet.log(ActivityItem::Kind::sent,
                 u"Sent “"_qs + (message.subject.isEmpty() ? u"(No subject)"_qs : message.subject) + u"”"_qs,
                 u"To "_qs + names);
    m_outlet.toast(u"Sent to "_qs + names, u"tick-02"_qs, std::nullopt, 3, {});
    // Written at once, not after the save delay: an outbox still holding a delivered message would
    // send it a second time after a crash. Its own file goes behind that write.
    m_outlet.save(Save::now);
    m_outlet.forget(message.id);
}

void Outbox::failed(const OutgoingMessage &message, const QString &error, bool unreachable)
{
    const qsizetype index = positionOf(m_outgoing, message.id);
    if (index < 0)
        return;
    // Only one none of which went out: a submission recorded may have reached the server.
    if (unreachable && !m_outgoing[index].submission)
        m_waitingForNetwork.insert(message.id);
    QList<OutgoingMessage> outgoing = m_outgoing;
    outgoing[index].deliveryError = error;
    setOutgoing(std::move(outgoing));
    m_outlet.log(ActivityItem::Kind::error, u"Couldn't send “"_qs + message.subject + u"”"_qs, error);
    m_outlet.toast(u"Couldn't send: "_qs + error, u"alert-circle"_qs, u"Outbox"_qs, 8, [self = Self(m_self)] {
        if (const std::shared_ptr<Outbox *const> outbox = self.lock())
            (*outbox)->m_outlet.showOutbox();
    });
    m_outlet.save(Save::later);
}
