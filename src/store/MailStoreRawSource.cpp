// The raw source of a message, for the source window and for saving it as a file.

#include "MailStore.h"

#include "HTMLText.h"
#include "MIMEBuilder.h"

std::optional<QByteArray> MailStore::rawSource(const QString &id)
{
    // A download just finished may still sit in the writer's queue.
    m_persistence->flush();
    if (std::optional<QByteArray> stored = m_persistence->loadRaw(id))
        return stored;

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
    return MIMEBuilder::build(rebuilt, message->messageID, {}, false);
}
