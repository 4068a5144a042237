// Sending one message over SMTP and filing the copy the provider does not keep itself.

#include "MIMEBuilder.h"
#include "MailError.h"
#include "SMTPClient.h"
#include "SyncEngine.h"
#include "SyncTiming.h"

#include <QFile>
#include <QSet>

namespace {

// These providers put submitted mail into Sent themselves; a second copy would show twice.
bool providerFilesSent(ProviderKind provider)
{
    return provider == ProviderKind::gmail || provider == ProviderKind::outlook
           || provider == ProviderKind::microsoft365;
}

// The id fixed when the message was queued, so a delivery retried after a crash sends the same one.
QString sentMessageID(const OutgoingMessage &message)
{
    return MIMEBuilder::messageIDOf(message, MIMEBuilder::newMessageID(message.from))
        .value_or(MIMEBuilder::newMessageID(MailAddress{}));
}

} // namespace

QList<std::pair<Attachment, QByteArray>> SyncEngine::readAttachments(const QList<Attachment> &attachments)
{
    QList<std::pair<Attachment, QByteArray>> read;
    for (const Attachment &attachment : attachments) {
        QFile file(attachment.localPath.value_or(QString()));
        if (!attachment.localPath || !file.open(QIODevice::ReadOnly))
            throw MailError::server(u"Couldn’t read the attachment “"_qs + attachment.filename
                                    + u"”. Attach it again or remove it."_qs);
        read.append({attachment, file.readAll()});
    }
    return read;
}

QStringList SyncEngine::envelopeRecipients(const OutgoingMessage &message)
{
    QStringList recipients;
    QSet<QString> seen;
    for (const QList<MailAddress> *list : {&message.to, &message.cc, &message.bcc}) {
        for (const MailAddress &address : *list) {
            const QString email = address.email.trimmed();
            // Servers treat the local part as case-sensitive in theory, but one mailbox named twice in
            // other case would get the message twice.
            if (email.isEmpty() || seen.contains(email.toLower()))
                continue;
            seen.insert(email.toLower());
            recipients.append(email);
        }
    }
    return recipients;
}

QCoro::Task<QString> SyncEngine::send(OutgoingMessage message, SubmissionMark mark)
{
    const std::shared_ptr<SyncEngine> keep = shared_from_this();
    const Account *found = m_store.account(m_accountID);
    if (!found)
        throw MailError::closed();
    const Account account = *found;

    const QString messageID = sentMessageID(message);
    const QList<std::pair<Attachment, QByteArray>> files = readAttachments(message.attachments);
    const QByteArray bytes = MIMEBuilder::build(message, messageID, files, false);
    const QStringList recipients = envelopeRecipients(message);
    const bool oauth = account.auth == AuthKind::oauth2;
    SMTPClient::StageHook stage;
    if (mark) {
        stage = [mark](SMTPClient::Stage reached) {
            return mark(reached == SMTPClient::Stage::endingData ? OutgoingMessage::Submission::possiblyAccepted
                                                                 : OutgoingMessage::Submission::accepted);
        };
    }

    QElapsedTimer began;
    began.start();
    std::exception_ptr failure;
    try {
        const QString given = co_await secret(account, false);
        co_await SMTPClient::send(account.smtpServer(), account.smtpUsername(), given, oauth, message.from.email,
                                  recipients, bytes, timing.smtpWait, stage);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Only a refused or expired token is worth a second dialogue; the first error is dropped.
        if (!oauth || !isTokenProblem(failure))
            std::rethrow_exception(failure);
        const QString renewed = co_await secret(account, true);
        co_await SMTPClient::send(account.smtpServer(), account.smtpUsername(), renewed, true, message.from.email,
                                  recipients, bytes, timing.smtpWait, stage);
    }
    SyncTiming::note(u"send: submitted %1 KB"_qs.arg(bytes.size() / 1024), began);

    co_await afterSubmission(keep, account, message, bytes);
    co_return messageID;
}

QCoro::Task<QString> SyncEngine::fileSent(OutgoingMessage message)
{
    const std::shared_ptr<SyncEngine> keep = shared_from_this();
    const QString messageID = sentMessageID(message);
    const Account *found = m_store.account(m_accountID);
    if (!found)
        co_return messageID;
    const Account account = *found;
    QByteArray bytes;
    try {
        bytes = MIMEBuilder::build(message, messageID, readAttachments(message.attachments), false);
    } catch (...) {
        // An attachment's staged copy is gone: the message went, only its copy in Sent is missing.
    }
    if (!bytes.isEmpty())
        co_await afterSubmission(keep, account, message, bytes);
    co_return messageID;
}

QCoro::Task<void> SyncEngine::afterSubmission(std::shared_ptr<SyncEngine> keep, Account account,
                                              OutgoingMessage message, QByteArray bytes)
{
    co_await fileSentCopy(account, bytes);
    if (message.draftUID)
        deleteReplacedDraft(*message.draftUID, message.draftUIDValidity);
    followUp(keep, {}, false);
}

QCoro::Task<void> SyncEngine::fileSentCopy(Account account, QByteArray bytes)
{
    if (providerFilesSent(account.provider))
        co_return;
    const std::optional<Folder> sent = m_store.folder(m_accountID, FolderRole::sent);
    if (!sent)
        co_return;
    try {
        QStringList read;
        read.append(u"\\Seen"_qs);
        co_await append(sent->rawPath, bytes, read);
    } catch (...) {
        // The message is sent; a missing copy in Sent is not worth failing the delivery for.
    }
}
