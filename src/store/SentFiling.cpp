// What a delivery changes in the mail, and the look at the server's Sent folder that keeps a message
// from going twice.

#include "SentFiling.h"

#include "AccountEngine.h"
#include "MessagePreview.h"
#include "Uuid.h"

#include <QStringList>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

namespace {

// How many passes over Sent a message left in the outbox at start may ask for before it is sent
// again: the first may be turned away by the pass the start began, the next may fail.
constexpr int sentChecks = 3;
// How often a message waiting for a running pass looks whether it has ended. Passes take seconds.
constexpr std::chrono::milliseconds passPoll{100};
// Sample Sent folders number their new copies from here, above the sample mailbox's own UIDs.
constexpr quint32 firstSampleSentUID = 50000;

} // namespace

SentFiling::SentFiling(Outlet outlet) : m_outlet(std::move(outlet)) {}

SentFiling *SentFiling::alive(const Self &self)
{
    const std::shared_ptr<SentFiling *const> held = self.lock();
    return held ? *held : nullptr;
}

QCoro::Task<bool> SentFiling::inServerSent(std::shared_ptr<AccountEngine> engine, QString accountID,
                                           QString messageID)
{
    return lookInSent(m_self, std::move(engine), std::move(accountID), std::move(messageID));
}

QCoro::Task<bool> SentFiling::lookInSent(Self self, std::shared_ptr<AccountEngine> engine, QString accountID,
                                         QString messageID)
{
    SentFiling *filing = alive(self);
    if (!filing)
        co_return false;
    const std::optional<Folder> sent = filing->m_outlet.folder(accountID, FolderRole::sent);
    if (!sent)
        co_return false;
    for (int attempt = 0; attempt < sentChecks; ++attempt) {
        const double before = filing->m_outlet.lastUpdated(accountID);
        // Unreachable, the question stays open: sending is what the user asked for.
        try {
            auto syncing = engine->syncOnce({sent->rawPath}, false);
            co_await syncing;
        } catch (...) {
            co_return false;
        }
        filing = alive(self);
        if (!filing)
            co_return false;
        if (filing->m_outlet.lastUpdated(accountID) != before)
            break;
        // A pass already running (the one the start began) turned this one away: ask again after it.
        while ((filing = alive(self)) && filing->m_outlet.passRunning(accountID)) {
            auto pause = QCoro::sleepFor(passPoll);
            co_await pause;
        }
        if (!filing)
            co_return false;
    }
    for (const MessageSummary &each : filing->m_outlet.messages()) {
        if (each.accountID == accountID && each.folderRawPath == sent->rawPath && each.messageID == messageID)
            co_return true;
    }
    co_return false;
}

void SentFiling::delivered(const OutgoingMessage &message, const QString &messageID, const Account &account,
                           bool filed)
{
    if (!filed)
        addSentCopy(message, messageID, account);

    // The server copy of the replaced draft is deleted by the engine's send. Under another UIDVALIDITY
    // than the draft was saved with, its UID names another message.
    if (message.draftUID) {
        if (const std::optional<Folder> drafts = m_outlet.folder(account.id, FolderRole::drafts);
            drafts && message.draftUIDValidity.value_or(drafts->uidValidity) == drafts->uidValidity) {
            QStringList replaced;
            for (const MessageSummary &each : m_outlet.messages()) {
                if (each.accountID == account.id && each.folderRawPath == drafts->rawPath
                    && each.uid == *message.draftUID)
                    replaced.append(each.id);
            }
            for (const QString &id : replaced)
                m_outlet.remove(id);
        }
    }

    if (message.replyToMessageID && m_outlet.messages().contains(*message.replyToMessageID)) {
        const QString answeredID = *message.replyToMessageID;
        m_outlet.replied(answeredID);

        MessageSummary answered = m_outlet.messages().value(answeredID);
        answered.answered = true;
        m_outlet.setMessage(answered);
        if (answered.uid != 0)
            m_outlet.flagAnswered(answered);
        if (message.archiveOnSend.value_or(false) && m_outlet.messages().contains(answeredID))
            m_outlet.archive(answeredID);
    }

    if (message.remindIfNoReplyBy)
        m_outlet.remindIfNoReply(messageID, message.subject, *message.remindIfNoReplyBy);
}

std::pair<MessageSummary, MessageBody> SentFiling::localCopy(const OutgoingMessage &message, const QString &folder,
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
    copy.date = m_outlet.now();
    copy.seen = true;
    copy.hasAttachments = !message.attachments.isEmpty();
    copy.category = InboxCategory::primary;

    MessageBody body;
    body.html = message.html;
    body.text = message.text;
    body.attachments = message.attachments;
    return {copy, body};
}

void SentFiling::addSentCopy(const OutgoingMessage &message, const QString &messageID, const Account &account)
{
    const std::optional<Folder> sent = m_outlet.folder(account.id, FolderRole::sent);
    if (!sent)
        return;
    auto [copy, body] = localCopy(message, sent->rawPath, messageID);
    if (account.isDemo) {
        quint32 highest = 0;
        for (const MessageSummary &each : m_outlet.messages()) {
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

    m_outlet.setMessage(copy);
    m_outlet.setBody(copy.id, body);
    if (!account.isDemo)
        m_outlet.awaitServerCopy(copy.id);
    QList<QString> known;
    for (const QList<MailAddress> *list : {&message.to, &message.cc}) {
        for (const MailAddress &address : *list)
            known.append(address.email.toLower());
    }
    m_outlet.knowSenders(known);
}
