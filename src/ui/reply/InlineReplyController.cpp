#include "InlineReplyController.h"

#include "CommandKeys.h"
#include "HTMLText.h"
#include "MailStore.h"

namespace {

QString addressText(const MailAddress &address)
{
    return address.name.isEmpty() ? address.email : address.name + u" ("_qs + address.email + u")"_qs;
}

} // namespace

InlineReplyController::InlineReplyController(MailStore &store, MessageSummary message, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_message(std::move(message))
{
    if (const std::optional<InlineReplyRequest> &request = m_store.inlineReply()) {
        m_all = request->all;
        m_text = request->text;
    }
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::inlineReply)
            requestChanged();
        else if (property == MailStore::Property::settings)
            emit changed();
    });
}

void InlineReplyController::requestChanged()
{
    // A request gone means the card is about to go with it.
    const std::optional<InlineReplyRequest> &request = m_store.inlineReply();
    if (!request)
        return;
    m_all = request->all;
    if (!request->text.isEmpty() && request->text != m_text) {
        m_text = request->text;
        emit textChanged();
    }
    emit changed();
}

void InlineReplyController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    emit changed();
}

void InlineReplyController::setAll(bool all)
{
    if (all == m_all)
        return;
    m_all = all;
    emit changed();
}

QString InlineReplyController::recipientLine() const
{
    const MailStore::ReplyRecipients recipients = m_store.replyRecipients(m_message, m_all);
    const QList<MailAddress> everyone = recipients.to + recipients.cc;
    if (everyone.isEmpty())
        return {};
    const QString first = addressText(everyone.first());
    if (everyone.size() == 1)
        return first;
    return first + u" and "_qs + QString::number(everyone.size() - 1) + u" more"_qs;
}

bool InlineReplyController::canSend() const { return !m_text.trimmed().isEmpty(); }

QString InlineReplyController::sendHelp() const
{
    return CommandKeys::text(m_store.settings().quickReplyReturnSends ? u"Send (↩ or ⌘↩) · ⇧↩ for a new line"_qs
                                                                      : u"Send (⌘↩)"_qs);
}

QString InlineReplyController::popOutHelp() { return u"Open in a full window"_qs; }

void InlineReplyController::send()
{
    const QString trimmed = m_text.trimmed();
    if (trimmed.isEmpty())
        return;
    const Account *account = m_store.account(m_message.accountID);
    if (!account)
        return;
    const MailStore::ReplyRecipients recipients = m_store.replyRecipients(m_message, m_all);
    const QList<MailAddress> everyone = recipients.to + recipients.cc;
    const bool valid = std::all_of(everyone.cbegin(), everyone.cend(), [](const MailAddress &a) { return a.isValid(); });
    if (everyone.isEmpty() || !valid) {
        m_error = u"This reply has no valid recipient. Open it in the composer to edit the address."_qs;
        emit changed();
        return;
    }
    QString html = HTMLText::fromText(trimmed);
    const std::optional<QString> signatureID =
        account->signatureID ? account->signatureID : m_store.settings().defaultSignatureID;
    if (signatureID) {
        const QList<Signature> &signatures = m_store.signatures();
        const auto found = std::find_if(signatures.cbegin(), signatures.cend(),
                                        [&](const Signature &s) { return s.id == *signatureID; });
        if (found != signatures.cend())
            html += u"<br><div class=\"fc-signature\">"_qs + (found->isHTML ? found->text : HTMLText::fromText(found->text))
                    + u"</div>"_qs;
    }
    html += m_store.quoteHTML(m_message);

    OutgoingMessage outgoing;
    outgoing.accountID = account->id;
    const MailAddress from = account->address();
    outgoing.from = MailAddress{from.name.trimmed(), from.email.trimmed()};
    outgoing.to = recipients.to;
    outgoing.cc = recipients.cc;
    outgoing.subject = m_message.subject.toLower().startsWith(u"re:") ? m_message.subject
                                                                       : u"Re: "_qs + m_message.subject;
    outgoing.html = html;
    outgoing.text = trimmed;
    outgoing.references = m_message.references;
    if (!m_message.messageID.isEmpty()) {
        outgoing.inReplyTo = m_message.messageID;
        outgoing.references.append(m_message.messageID);
    }
    outgoing.replyToMessageID = m_message.id;
    outgoing.archiveOnSend = m_store.settings().sendAndArchive;
    m_store.enqueue(std::move(outgoing), false);
    close();
}

void InlineReplyController::popOut()
{
    const QString text = m_text;
    const QString id = m_message.id;
    const ComposeRequest::Kind kind = m_all ? ComposeRequest::Kind::replyAll : ComposeRequest::Kind::reply;
    MailStore &store = m_store;
    close();
    store.compose(kind, id, {}, {}, text);
}

void InlineReplyController::forward()
{
    const QString text = m_text;
    const QString id = m_message.id;
    MailStore &store = m_store;
    close();
    store.compose(ComposeRequest::Kind::forward, id, {}, {}, text);
}

void InlineReplyController::close() { m_store.setInlineReply(std::nullopt); }

void InlineReplyController::dismissError()
{
    if (!m_error)
        return;
    m_error.reset();
    emit changed();
}

bool InlineReplyController::returnPressed()
{
    if (!m_store.settings().quickReplyReturnSends || !canSend())
        return false;
    send();
    return true;
}

bool InlineReplyController::escapePressed()
{
    if (!m_text.isEmpty())
        return false;
    close();
    return true;
}
