// What sending reaches in the store (the Outbox part holds its rules): the Sent folder looked at on the
// server, the local sent copy, and what delivery changes in the mail.

#include "MailError.h"
#include "MailStore.h"
#include "MessagePreview.h"
#include "TestModes.h"

#include <QStringList>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// How many passes over Sent a message left in the outbox at start may ask for before it is sent
// again: the first may be turned away by the pass the start began, the next may fail.
constexpr int sentChecks = 3;
// How often a message waiting for a running pass looks whether it has ended. Passes take seconds.
constexpr std::chrono::milliseconds passPoll{100};
// Sample Sent folders number their new copies from here, above the sample mailbox's own UIDs.
constexpr quint32 firstSampleSentUID = 50000;

} // namespace

QString MailStore::errorText(std::exception_ptr error)
{
    return MailError::describe(error);
}

void MailStore::enqueue(OutgoingMessage message, bool scheduled)
{
    m_outbox.enqueue(std::move(message), scheduled, double(m_settings.undoSendSeconds));
}

void MailStore::cancelOutgoing(const QString &id, bool reopen)
{
    m_outbox.cancel(id, reopen);
}

void MailStore::sendNow(const QString &id)
{
    m_outbox.sendNow(id);
}

void MailStore::confirmSent(const QString &id)
{
    m_outbox.confirmSent(id);
}

void MailStore::startOutbox()
{
    m_outbox.start();
}

Outbox::Outlet MailStore::outboxOutlet()
{
    using Change = Outbox::Change;
    using Save = Outbox::Save;
    return {
        [this] { return m_clock; },
        [this](Change change, bool differs) {
            if (change == Change::outgoing) {
                if (differs)
                    announce(Property::outgoing);
                // The scheduled list is made of the outbox.
                ++m_dataRev;
            } else if (differs) {
                announce(Property::sendingIDs);
            }
        },
        [this](const QString &accountID) { return account(accountID); },
        [this](const QString &accountID, FolderRole role) { return folder(accountID, role); },
        [this](const QString &accountID) { return engine(accountID); },
        [this](std::shared_ptr<AccountEngine> engine, QString accountID, QString messageID) {
            return inServerSent(QPointer<MailStore>(this), std::move(engine), std::move(accountID),
                                std::move(messageID));
        },
        [this](const OutgoingMessage &message, const QString &messageID, const Account &account, bool filed) {
            delivered(message, messageID, account, filed);
        },
        [this](const ComposeRequest &request, const OutgoingMessage &message) { openComposer(request, message); },
        [this] {
            if (rail() != RailSection::mail)
                setRail(RailSection::mail);
            setSelection(MailboxSelection::scheduled());
        },
        [this](ActivityItem::Kind kind, const QString &title, const QString &detail) { log(kind, title, detail); },
        [this](const QString &message, const QString &icon, const std::optional<QString> &actionTitle,
               double seconds, std::function<void()> action) {
            showToast(message, icon, actionTitle, seconds, std::move(action));
        },
        [this](Save when) {
            if (when == Save::durably)
                saveStateDurably();
            else if (when == Save::now)
                saveNow();
            else
                scheduleSave();
        },
        [this] {
            return TestModes::any() ? QtFuture::makeReadyFuture(true)
                                    : m_persistence->saveStateDurably(savedState());
        },
        [](double date) { return localDate(date, true); },
        [this] { return m_persistence->root(); }};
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

    if (message.remindIfNoReplyBy)
        scheduleNoReplyCheck(messageID, message.subject, *message.remindIfNoReplyBy);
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
        QSet<QString> pending = pendingLocalIDs();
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
