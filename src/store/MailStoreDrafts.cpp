// Reopening stored drafts in a composer.

#include "HTMLText.h"
#include "MailStore.h"

namespace {

constexpr double draftToastSeconds = 4;

bool usable(const MessageBody &body)
{
    return !body.loadError.value_or(false);
}

} // namespace

bool MailStore::isDraft(const MessageSummary &message) const
{
    return message.isDraft || role(message) == FolderRole::drafts;
}

// Looks for a usable body in memory first, then in persistence. If neither has one and the account
// has an engine, the download is handed to editDraftWhenLoaded and this call returns without
// opening anything. An unknown id does nothing.
void MailStore::editDraft(const QString &id)
{
    const auto found = m_messages.constFind(id);
    if (found == m_messages.cend())
        return;
    const MessageSummary summary = *found;
    std::optional<MessageBody> body;
    // A held body whose loadError is true is skipped, so persistence is tried next.
    if (const auto held = bodies().constFind(id); held != bodies().cend() && usable(*held))
        body = *held;
    if (!body) {
        body = m_persistence->loadBody(id);
        if (body && !usable(*body))
            body.reset();
        // Only an account with an engine can download the body. Without one, control falls through
        // to the demo check below.
        if (!body && engine(summary.accountID)) {
            editDraftWhenLoaded(QPointer<MailStore>(this), id);
            return;
        }
        // The persisted body is stored in memory too, so the next open finds it at the first
        // look-up.
        if (body)
            setBody(id, *body);
    }
    const Account *owner = account(summary.accountID);
    // A demo account may open its draft from the summary alone. Any other account without a body
    // gets the toast instead.
    if (!body && !(owner && owner->isDemo)) {
        showToast(u"Couldn’t open the full draft. Check the connection and try again."_qs, u"alert-circle"_qs,
                  std::nullopt, draftToastSeconds);
        return;
    }
    openDraft(summary, body);
}

// The store is held as a QPointer because the await can outlast it. The message is looked up again
// after resuming because it may have been removed meanwhile.
QCoro::Task<void> MailStore::editDraftWhenLoaded(QPointer<MailStore> store, QString id)
{
    std::optional<MessageBody> body = co_await store->ensureBody(id);
    if (!store)
        co_return;
    const auto found = store->m_messages.constFind(id);
    if (!body || !usable(*body) || found == store->m_messages.cend()) {
        store->showToast(u"Couldn't open the draft: it didn't download. Check the connection and try again."_qs,
                         u"alert-circle"_qs, std::nullopt, draftToastSeconds);
        co_return;
    }
    store->openDraft(*found, body);
}

void MailStore::openDraft(const MessageSummary &summary, const std::optional<MessageBody> &body)
{
    ComposeRequest request;
    request.kind = ComposeRequest::Kind::draft;
    openComposer(request, draftForEditing(summary, body));
}

// Starts from the summary's addresses and subject, then lets the body refine them. HTML comes from
// the body's HTML; otherwise it is converted from the body text or, failing that, from the
// preview. The reply link is found by a linear scan for a message in the same account whose
// messageID equals inReplyTo. It stays unset when there is no match.
OutgoingMessage MailStore::draftForEditing(const MessageSummary &summary, const std::optional<MessageBody> &body) const
{
    OutgoingMessage message;
    message.accountID = summary.accountID;
    message.from = summary.from;
    message.to = summary.to;
    message.cc = summary.cc;
    message.subject = summary.subject;
    message.bcc = summary.bcc;
    if (body) {
        // Drafts keep their Bcc in the stored header, which the summary does not carry.
        for (const HeaderField &field : body->headers) {
            if (field.name.compare(u"Bcc", Qt::CaseInsensitive) == 0) {
                message.bcc = MailAddress::parseList(field.value);
                break;
            }
        }
    }
    if (body && body->html)
        message.html = stripDocument(*body->html);
    else
        message.html = HTMLText::fromText(body && body->text ? *body->text : summary.preview);
    message.text = body && body->text ? *body->text : summary.preview;
    if (body)
        message.attachments = body->attachments;
    message.inReplyTo = summary.inReplyTo;
    message.references = summary.references;
    // The send time is set to the store clock's current time.
    message.sendAt = m_clock->now();
    message.draftUID = summary.uid;
    if (summary.inReplyTo) {
        for (const MessageSummary &each : m_messages) {
            if (each.accountID == summary.accountID && each.messageID == *summary.inReplyTo) {
                message.replyToMessageID = each.id;
                break;
            }
        }
    }
    return message;
}
