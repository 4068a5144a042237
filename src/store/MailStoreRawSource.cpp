// The raw source of a message, for the source window and for saving it as a file.

#include "MailStore.h"

#include "HTMLText.h"
#include "MIMEBuilder.h"

namespace {

constexpr double loadingToastSeconds = 2;
constexpr double failureToastSeconds = 4;

} // namespace

std::optional<QByteArray> MailStore::rawSource(const QString &id)
{
    // A download just finished may still sit in the writer's queue.
    m_persistence->flush();
    if (std::optional<QByteArray> stored = m_persistence->loadRaw(id))
        return stored;
    if (rawSourceOnServer(id))
        return std::nullopt;

    // Without the file, the summary and the loaded body make an approximate source: the headers the
    // builder writes, both alternatives, no attachments. The stand-in body of a failed download holds
    // our own error text, not the message's, so it makes no source.
    const auto message = m_messages.constFind(id);
    const auto body = m_bodies.constFind(id);
    if (message == m_messages.cend() || body == m_bodies.cend() || body->loadError.value_or(false))
        return std::nullopt;
    OutgoingMessage rebuilt;
    rebuilt.accountID = message->accountID;
    rebuilt.from = message->from;
    rebuilt.to = message->to;
    rebuilt.cc = message->cc;
    rebuilt.subject = message->subject;
    const QString text = body->text.value_or(QString());
    rebuilt.html = body->html ? *body->html : HTMLText::fromText(text);
    rebuilt.text = text;
    rebuilt.inReplyTo = message->inReplyTo;
    rebuilt.references = message->references;
    rebuilt.sendAt = message->date;
    return MIMEBuilder::build(rebuilt, message->messageID, {}, false, message->date);
}

bool MailStore::rawSourceOnServer(const QString &id)
{
    const auto message = m_messages.constFind(id);
    if (message == m_messages.cend() || message->uid == 0)
        return false;
    m_persistence->flush();
    return !m_persistence->hasRaw(id) && engine(message->accountID);
}

QCoro::Task<std::optional<QByteArray>> MailStore::fetchRawSource(QPointer<MailStore> store, QString id)
{
    const auto found = store->m_messages.constFind(id);
    if (found == store->m_messages.cend() || found->uid == 0)
        co_return std::nullopt;
    const MessageSummary message = *found;
    std::shared_ptr<AccountEngine> engine = store->engine(message.accountID);
    if (!engine)
        co_return std::nullopt;
    store->showToast(u"Loading the message…"_qs, u"mail-receive-01"_qs, std::nullopt, loadingToastSeconds);
    std::exception_ptr failure;
    try {
        const AccountEngine::Download download = co_await engine->fetchBody(message);
        if (store)
            store->m_persistence->saveRaw(download.raw, id);
        QByteArray raw = download.raw;
        co_return raw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (store)
        store->showToast(errorText(failure), u"alert-circle"_qs, std::nullopt, failureToastSeconds);
    co_return std::nullopt;
}
