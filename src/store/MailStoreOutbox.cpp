// The outbox: queueing with undo send and send later, the loop that hands due messages to delivery,
// delivery itself with the local sent copy, and no-reply reminders.

#include "MIMEBuilder.h"
#include "MailError.h"
#include "MailStore.h"
#include "MessagePreview.h"
#include "StagedCopies.h"
#include "TestModes.h"

#include <QStringList>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// The outbox looks for due messages this often (seconds): an undo-send delay ends at most this late.
constexpr double outboxTick = 1;
// A sample account pretends the server took this long (seconds).
constexpr double samplePause = 0.4;
// A reminder never fires sooner than this after delivery (seconds), even when its time has passed.
constexpr double reminderFloor = 5;
// Long waits look at the wall clock again this often (seconds): timers stand still while the machine
// sleeps, so a deadline that passed during sleep is noticed within this long after resume.
constexpr double wallClockSlice = 60;
// How many passes over Sent a message left in the outbox at start may ask for before it is sent
// again: the first may be turned away by the pass the start began, the next may fail.
constexpr int sentChecks = 3;
// How often a message waiting for a running pass looks whether it has ended. Passes take seconds.
constexpr std::chrono::milliseconds passPoll{100};
// Sample Sent folders number their new copies from here, above the sample mailbox's own UIDs.
constexpr quint32 firstSampleSentUID = 50000;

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

QString MailStore::errorText(std::exception_ptr error)
{
    return MailError::describe(error);
}

void MailStore::enqueue(OutgoingMessage message, bool scheduled)
{
    const double undoSeconds = double(m_settings.undoSendSeconds);
    message.isScheduled = scheduled;
    if (!scheduled)
        message.sendAt = m_clock->now() + std::max(0.0, undoSeconds);
    // Fixed now, so a delivery retried after a failure or a crash sends the same Message-ID.
    if (!message.messageID)
        message.messageID = MIMEBuilder::newMessageID(message.from);
    // The UID of the replaced draft means something only in the Drafts folder it was stored in: a
    // recreated folder gives the UID to another message.
    if (message.draftUID && !message.draftUIDValidity) {
        if (const std::optional<Folder> drafts = folder(message.accountID, FolderRole::drafts);
            drafts && drafts->uidValidity != 0)
            message.draftUIDValidity = drafts->uidValidity;
    }
    QList<OutgoingMessage> outgoing = m_outgoing;
    outgoing.append(message);
    setOutgoing(std::move(outgoing));
    startOutbox();
    // The composer has closed: from here on the message must survive a crash.
    saveStateDurably();

    auto undo = [store = QPointer<MailStore>(this), id = message.id] {
        if (store)
            store->cancelOutgoing(id, true);
    };
    if (scheduled) {
        const QString when = localDate(message.sendAt, true);
        log(ActivityItem::Kind::scheduled, u"Scheduled for "_qs + when, message.subject);
        showToast(u"Will send "_qs + when, u"time-schedule"_qs, u"Undo"_qs, 4, undo);
    } else if (undoSeconds >= 1) {
        showToast(u"Sending…"_qs, u"mail-send-02"_qs, u"Undo"_qs, undoSeconds, undo);
    }
}

void MailStore::cancelOutgoing(const QString &id, bool reopen)
{
    const qsizetype index = positionOf(m_outgoing, id);
    if (index < 0 || m_sendingIDs.contains(id)) {
        showToast(u"It has already gone"_qs, u"mail-send-02"_qs, std::nullopt, 2);
        return;
    }
    QList<OutgoingMessage> outgoing = m_outgoing;
    const OutgoingMessage message = outgoing.takeAt(index);
    setOutgoing(std::move(outgoing));
    scheduleSave();
    log(ActivityItem::Kind::undone, u"Didn't send “"_qs + message.subject + u"”"_qs, recipientNames(message.to));
    if (!reopen) {
        StagedCopies::remove(message.attachments, m_persistence->root());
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
    openComposer(request, message);
}

void MailStore::sendNow(const QString &id)
{
    const qsizetype index = positionOf(m_outgoing, id);
    if (index < 0 || m_sendingIDs.contains(id))
        return;
    QList<OutgoingMessage> outgoing = m_outgoing;
    OutgoingMessage &message = outgoing[index];
    message.sendAt = m_clock->now();
    // Scheduled, so it stays in the scheduled list until it has gone.
    message.isScheduled = true;
    message.deliveryError.reset();
    message.submission.reset();
    setOutgoing(std::move(outgoing));
    startOutbox();
    scheduleSave();
}

void MailStore::confirmSent(const QString &id)
{
    const qsizetype index = positionOf(m_outgoing, id);
    if (index < 0 || m_sendingIDs.contains(id) || !m_outgoing[index].submission)
        return;
    QList<OutgoingMessage> outgoing = m_outgoing;
    OutgoingMessage &message = outgoing[index];
    message.sendAt = m_clock->now();
    message.deliveryError.reset();
    message.submission = OutgoingMessage::Submission::accepted;
    setOutgoing(std::move(outgoing));
    startOutbox();
    scheduleSave();
}

void MailStore::startOutbox()
{
    if (m_outboxTask)
        return;
    // The wake belongs to the store, so the loop ends with it.
    m_outboxTask = m_clock->after(outboxTick, [this] {
        m_outboxTask.reset();
        startOutbox();
        flushOutbox();
    });
}

void MailStore::flushOutbox()
{
    QList<OutgoingMessage> due;
    for (const OutgoingMessage &message : m_outgoing) {
        // A failed message waits for the user's Send Now: it is never retried on its own.
        if (!message.deliveryError && message.sendAt <= m_clock->now() && !m_sendingIDs.contains(message.id))
            due.append(message);
    }
    for (const OutgoingMessage &message : due) {
        QSet<QString> sending = m_sendingIDs;
        sending.insert(message.id);
        setSendingIDs(std::move(sending));
        deliver(QPointer<MailStore>(this), message);
    }
}

QCoro::Task<void> MailStore::deliver(QPointer<MailStore> store, OutgoingMessage message)
{
    const Account *found = store->account(message.accountID);
    if (!found) {
        // The account was removed: its mail goes with it, without a word.
        QList<OutgoingMessage> outgoing = store->m_outgoing;
        outgoing.removeIf([&](const OutgoingMessage &each) { return each.id == message.id; });
        store->setOutgoing(std::move(outgoing));
        StagedCopies::remove(message.attachments, store->m_persistence->root());
    } else {
        const Account account = *found;
        const QString fresh = MIMEBuilder::newMessageID(message.from);
        const QString messageID = MIMEBuilder::messageIDOf(message, fresh).value_or(fresh);
        std::optional<QString> sentAs;
        QString error;
        bool filed = false;
        if (account.isDemo) {
            // Sample accounts have no server: the message is taken as sent after a short pause.
            std::shared_ptr<StoreClock> clock = store->m_clock;
            auto pause = clock->sleep(samplePause);
            co_await pause;
            sentAs = messageID;
        } else if (std::shared_ptr<AccountEngine> engine = store->engine(account.id)) {
            // The engine files the Sent copy before it reports a message sent, and the outbox is written
            // only after that: a copy in Sent under the queued Message-ID means the program ended after the
            // server took the message, and sending it again would deliver it twice. Entries written by
            // versions without the submission mark may have gone too, so every one left at start is looked for.
            using Submission = OutgoingMessage::Submission;
            const bool unconfirmed = store->m_unconfirmedIDs.remove(message.id);
            if ((unconfirmed || message.submission) && message.messageID) {
                auto looking = inServerSent(store, engine, account.id, *message.messageID);
                filed = co_await looking;
                if (!store)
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
                auto mark = [store, id](Submission reached) {
                    return recordSubmission(store, id, reached);
                };
                try {
                    sentAs = co_await engine->send(message, mark);
                } catch (...) {
                    error = errorText(std::current_exception());
                }
            }
        } else {
            error = MailError::closed().errorDescription();
        }
        if (!store)
            co_return;
        if (filed)
            store->delivered(message, messageID, account, true);
        else if (sentAs)
            store->delivered(message, *sentAs, account);
        else
            store->deliveryFailed(message, error);
    }
    QSet<QString> sending = store->m_sendingIDs;
    sending.remove(message.id);
    store->setSendingIDs(std::move(sending));
}

QCoro::Task<void> MailStore::recordSubmission(QPointer<MailStore> store, QString id,
                                              OutgoingMessage::Submission reached)
{
    if (!store)
        throw MailError::closed();
    auto markAs = [&](std::optional<OutgoingMessage::Submission> submission) {
        const qsizetype index = positionOf(store->m_outgoing, id);
        if (index < 0)
            return;
        QList<OutgoingMessage> outgoing = store->m_outgoing;
        outgoing[index].submission = submission;
        store->setOutgoing(std::move(outgoing));
    };
    markAs(reached);
    if (TestModes::any())
        co_return;
    auto writing = store->m_persistence->saveStateDurably(store->savedState());
    const bool written = co_await writing;
    // Once the server has the message, failing it now would invite the user to send it twice.
    if (written || reached == OutgoingMessage::Submission::accepted)
        co_return;
    if (store)
        markAs(std::nullopt);
    throw MailError::server(u"The outbox couldn't be saved, so the message wasn't sent. Make room on the disk, "
                            u"then choose Send Now."_qs);
}

QCoro::Task<bool> MailStore::inServerSent(QPointer<MailStore> store, std::shared_ptr<AccountEngine> engine,
                                          QString accountID, QString messageID)
{
    const std::optional<Folder> sent = store->folder(accountID, FolderRole::sent);
    if (!sent)
        co_return false;
    using Phase = SyncStatus::Phase;
    for (int attempt = 0; attempt < sentChecks; ++attempt) {
        const double before = store->m_lastUpdated.value(accountID);
        // Unreachable, the question stays open: sending is what the user asked for.
        try {
            auto syncing = engine->syncOnce({sent->rawPath}, false);
            co_await syncing;
        } catch (...) {
            co_return false;
        }
        if (!store)
            co_return false;
        if (store->m_lastUpdated.value(accountID) != before)
            break;
        // A pass already running (the one the start began) turned this one away: ask again after it.
        while (store) {
            const Phase phase = store->m_syncState.value(accountID).phase;
            if (phase != Phase::connecting && phase != Phase::syncing)
                break;
            auto pause = QCoro::sleepFor(passPoll);
            co_await pause;
        }
        if (!store)
            co_return false;
    }
    for (const MessageSummary &each : std::as_const(store->m_messages)) {
        if (each.accountID == accountID && each.folderRawPath == sent->rawPath && each.messageID == messageID)
            co_return true;
    }
    co_return false;
}

void MailStore::delivered(const OutgoingMessage &message, const QString &messageID, const Account &account,
                          bool filed)
{
    const QString names = recipientNames(message.to);
    QList<OutgoingMessage> outgoing = m_outgoing;
    outgoing.removeIf([&](const OutgoingMessage &each) { return each.id == message.id; });
    setOutgoing(std::move(outgoing));
    // Delivery read the files before sending; the sent copy holds its own bytes.
    StagedCopies::remove(message.attachments, m_persistence->root());

    if (!filed)
        addSentCopy(message, messageID, account);

    // The server copy of the replaced draft is deleted by the engine's send.
    if (message.draftUID) {
        if (const std::optional<Folder> drafts = folder(account.id, FolderRole::drafts)) {
            QStringList replaced;
            for (const MessageSummary &each : m_messages) {
                if (each.accountID == account.id && each.folderRawPath == drafts->rawPath
                    && each.uid == *message.draftUID)
                    replaced.append(each.id);
            }
            for (const QString &id : replaced) {
                removeMessage(id);
                removeBody(id);
            }
        }
    }

    if (message.replyToMessageID && m_messages.contains(*message.replyToMessageID)) {
        const QString answeredID = *message.replyToMessageID;
        // The conversation no longer waits for the user's answer, and stays so after the next pass.
        updateMeta(expand({answeredID}), [](LocalMeta &meta, MessageSummary &summary) {
            meta.needsReply = false;
            summary.needsReply = false;
        });

        MessageSummary answered = m_messages.value(answeredID);
        answered.answered = true;
        setMessage(answered);
        if (answered.uid != 0) {
            if (std::shared_ptr<AccountEngine> engine = this->engine(answered.accountID)) {
                engine->setFlags(serverUID(answered), u"\\Answered"_qs, true);
            }
        }
        if (message.archiveOnSend.value_or(false) && m_messages.contains(answeredID))
            move(QList<QString>{answeredID}, FolderRole::archive, u"Archived"_qs);
    }

    log(ActivityItem::Kind::sent,
        u"Sent “"_qs + (message.subject.isEmpty() ? u"(No subject)"_qs : message.subject) + u"”"_qs,
        u"To "_qs + names);
    showToast(u"Sent to "_qs + names, u"tick-02"_qs, std::nullopt, 3);
    if (message.remindIfNoReplyBy)
        scheduleNoReplyCheck(messageID, message.subject, *message.remindIfNoReplyBy);
    // Written at once, not after the save delay: an outbox still holding a delivered message would
    // send it a second time after a crash.
    saveNow();
}

void MailStore::deliveryFailed(const OutgoingMessage &message, const QString &error)
{
    const qsizetype index = positionOf(m_outgoing, message.id);
    if (index < 0)
        return;
    QList<OutgoingMessage> outgoing = m_outgoing;
    outgoing[index].deliveryError = error;
    setOutgoing(std::move(outgoing));
    log(ActivityItem::Kind::error, u"Couldn't send “"_qs + message.subject + u"”"_qs, error);
    showToast(u"Couldn't send: "_qs + error, u"alert-circle"_qs, u"Outbox"_qs, 8,
              [store = QPointer<MailStore>(this)] {
                  if (!store)
                      return;
                  if (store->rail() != RailSection::mail)
                      store->setRail(RailSection::mail);
                  store->setSelection(MailboxSelection::scheduled());
              });
    scheduleSave();
}

std::pair<MessageSummary, MessageBody> MailStore::localCopy(const OutgoingMessage &message, const QString &folder,
                                                           const QString &messageID) const
{
    MessageSummary copy;
    copy.accountID = message.accountID;
    copy.folderRawPath = folder;
    copy.messageID = messageID;
    copy.inReplyTo = message.inReplyTo;
    copy.references = message.references;
    copy.from = message.from;
    copy.to = message.to;
    copy.cc = message.cc;
    copy.bcc = message.bcc;
    copy.subject = message.subject;
    copy.preview = MessagePreview::of(message.text);
    copy.date = m_clock->now();
    copy.seen = true;
    copy.hasAttachments = !message.attachments.isEmpty();
    copy.category = InboxCategory::primary;

    MessageBody body;
    body.html = message.html;
    body.text = message.text;
    body.attachments = message.attachments;
    return {copy, body};
}

void MailStore::addSentCopy(const OutgoingMessage &message, const QString &messageID, const Account &account)
{
    const std::optional<Folder> sent = folder(account.id, FolderRole::sent);
    if (!sent)
        return;
    auto [copy, body] = localCopy(message, sent->rawPath, messageID);
    if (account.isDemo) {
        quint32 highest = 0;
        for (const MessageSummary &each : m_messages) {
            if (each.accountID == account.id && each.folderRawPath == sent->rawPath)
                highest = std::max(highest, each.uid);
        }
        copy.uid = std::max(highest + 1, firstSampleSentUID);
        copy.id = account.id + QChar(1) + sent->rawPath + QChar(1) + QString::number(copy.uid);
    } else {
        // A placeholder until synchronisation brings the server's copy.
        copy.uid = 0;
        copy.id = u"pending-"_qs + Uuid::make();
    }

    setMessage(copy);
    setBody(copy.id, body);
    if (!account.isDemo) {
        QSet<QString> pending = m_pendingLocalIDs;
        pending.insert(copy.id);
        setPendingLocalIDs(std::move(pending));
    }
    QSet<QString> known = m_knownSenders;
    for (const QList<MailAddress> *list : {&message.to, &message.cc}) {
        for (const MailAddress &address : *list)
            known.insert(address.email.toLower());
    }
    setKnownSenders(std::move(known));
}

// ---- no-reply reminders -----------------------------------------------------------------------

void MailStore::scheduleNoReplyCheck(const QString &messageID, const QString &subject, double at)
{
    const double now = m_clock->now();
    double delay = at - now;
    if (!(delay >= reminderFloor))
        delay = reminderFloor;
    wakeAt(m_reminders, now + delay, ++m_nextReminder,
           [this, messageID, subject] { checkForReply(messageID, subject); });
}

void MailStore::wakeAt(QHash<quint64, StoreClock::Wake> &wakes, double deadline, quint64 key,
                       std::function<void()> fire)
{
    const double left = deadline - m_clock->now();
    if (left <= 0) {
        wakes.remove(key);
        fire();
        return;
    }
    wakes.insert(key, m_clock->after(std::min(left, wallClockSlice), [this, &wakes, deadline, key, fire] {
        wakeAt(wakes, deadline, key, fire);
    }));
}

void MailStore::checkForReply(const QString &messageID, const QString &subject)
{
    for (const MessageSummary &each : m_messages) {
        if (each.inReplyTo == messageID || each.references.contains(messageID))
            return;
    }
    log(ActivityItem::Kind::scheduled, u"No reply yet to “"_qs + subject + u"”"_qs, u"You asked to be reminded."_qs);
    emit notification(u"No reply yet"_qs, u"“"_qs + subject + u"” hasn't had an answer."_qs);
}
