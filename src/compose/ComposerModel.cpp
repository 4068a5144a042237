/*
 * Holds the state of one composer window: sender, recipients, subject, attachments, quote and body
 * for a new message, reply, forward, template or draft. The constructor fills all of it in one
 * pass through setUp, drawing on the request, the store and, when one is given, a saved outgoing
 * message whose values then replace the request's. Until attachEditor hands over the live editor
 * document, body() and signature handling work on m_initialBody; after that they work on the
 * editor. Methods such as setFrom, switchSignature and insertTemplate emit changed() once they
 * have updated the state.
 */
#include "ComposerModel.h"

#include "AttachmentStaging.h"
#include "ComposerBody.h"
#include "HTMLText.h"
#include "MailStore.h"
#include "Persistence.h"
#include "RichText.h"
#include "Uuid.h"

#include <QFileInfo>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace {

// A body counts as usable when it is present and its loadError is not set to true; an unset
// loadError counts as no error.
bool usable(const MessageBody *body)
{
    return body && !body->loadError.value_or(false);
}

// The prefix test ignores case, so "RE: x" stays as it is while "x" becomes "Re: x"; a subject is
// never prefixed twice.
QString replySubject(const QString &subject)
{
    return subject.toLower().startsWith(u"re:") ? subject : u"Re: "_qs + subject;
}

QString forwardSubject(const QString &subject)
{
    return subject.toLower().startsWith(u"fwd:") ? subject : u"Fwd: "_qs + subject;
}

} // namespace

// Each window gets a fresh UUID as m_id; m_initialBody starts as an empty document and is replaced
// in both branches of setUp.
ComposerModel::ComposerModel(ComposeRequest request, MailStore &store, const std::optional<OutgoingMessage> &restoring)
    : m_id(Uuid::make()), m_request(std::move(request)), m_store(store), m_initialBody(std::make_unique<QTextDocument>())
{
    setUp(restoring);
}

ComposerModel::~ComposerModel() = default;

void ComposerModel::setUp(const std::optional<OutgoingMessage> &restoring)
{
    // The account chosen for the request's message decides the From address, and its own signature
    // wins over the default; without an account, m_accountID and m_fromAddress keep their
    // defaults.
    if (const Account *account = m_store.drafter().sendingAccount(m_request.messageID)) {
        m_accountID = account->id;
        m_fromAddress = account->address();
        m_signatureID = account->signatureID ? account->signatureID : m_store.settings().defaultSignatureID;
    } else {
        m_signatureID = m_store.settings().defaultSignatureID;
    }

    using Kind = ComposeRequest::Kind;
    const MessageSummary *message = nullptr;
    // A message ID the store does not know leaves message null, so the reply, forward and draft
    // set-up below is skipped and only template, request and restored values apply.
    if (m_request.messageID) {
        const auto found = m_store.messages().constFind(*m_request.messageID);
        if (found != m_store.messages().cend())
            message = &*found;
    }
    if (message)
        m_replyToID = message->id;
    const Template *chosen = nullptr;
    // Only a template request looks up a template; an ID that matches none leaves chosen null, and
    // the body then comes from the request.
    if (m_request.kind == Kind::template_) {
        for (const Template &each : m_store.templates()) {
            if (each.id == m_request.templateID) {
                chosen = &each;
                break;
            }
        }
    }
    if (message) {
        switch (m_request.kind) {
        case Kind::new_:
        case Kind::template_:
            break;
        case Kind::reply:
        case Kind::replyAll: {
            const Drafter::ReplyRecipients recipients
                = m_store.drafter().replyRecipients(*message, m_request.kind == Kind::replyAll);
            m_to = recipients.to;
            m_cc = recipients.cc;
            // The Cc and Bcc fields open only when the recipients include Cc addresses.
            m_showCcBcc = !m_cc.isEmpty();
            m_subject = replySubject(message->subject);
            m_quoteHTML = m_store.drafter().quoteHTML(*message);
            break;
        }
        // A forward shows its quote from the start and carries the original's attachments, and
        // because it is not a reply, the link to the message set just above is dropped.
        case Kind::forward:
            m_subject = forwardSubject(message->subject);
            m_quoteHTML = forwardBlock(message->id);
            m_showQuote = true;
            m_attachments = forwardableAttachments(message->id);
            m_replyToID.reset();
            break;
        case Kind::draft:
            // A draft keeps the request's subject when there is one, and otherwise takes the reply
            // form of the original's subject.
            m_subject = m_request.subject.isEmpty() ? replySubject(message->subject) : m_request.subject;
            m_quoteHTML = m_store.drafter().quoteHTML(*message);
            break;
        }
    }
    // A template applies whether or not the request names a message.
    if (chosen) {
        m_subject = chosen->subject;
        m_to = MailAddress::parseList(chosen->to);
    }
    // Explicit request values override the template's: a template with the subject "Offer" and a
    // request with the subject "Hi" end up with "Hi".
    if (!m_request.to.isEmpty())
        m_to = MailAddress::parseList(m_request.to);
    if (!m_request.subject.isEmpty())
        m_subject = m_request.subject;
    // The set-up runs in one call; a file that cannot be staged is passed over without a word.
    for (const QUrl &url : m_request.attachments) {
        // stageNow blocks the constructor's thread while it copies each file or zips each folder;
        // only results that hold an Attachment are kept.
        const AttachmentStaging::Staged staged = AttachmentStaging::stageNow(url.toLocalFile(), outgoingFolder());
        if (const Attachment *attachment = std::get_if<Attachment>(&staged))
            m_attachments.append(*attachment);
    }
    if (!restoring) {
        // A template's body is the text the user wrote in the templates panel.
        if (chosen)
            m_initialBody = RichText::plain(chosen->body, fontSize());
        else if (m_request.bodyIsHTML)
            m_initialBody = RichText::attributed(m_request.body, fontSize());
        else
            m_initialBody = RichText::plain(m_request.body, fontSize());
    } else {
        // A restored message replaces everything the request and template set above, attachments
        // included; m_draftAccountID keeps the restored account apart from m_accountID, which
        // setFrom may change later.
        m_accountID = restoring->accountID;
        m_draftAccountID = restoring->accountID;
        m_fromAddress = restoring->from;
        m_to = restoring->to;
        m_cc = restoring->cc;
        m_bcc = restoring->bcc;
        m_subject = restoring->subject;
        m_attachments = restoring->attachments;
        m_showCcBcc = !m_cc.isEmpty() || !m_bcc.isEmpty();
        m_draftUID = restoring->draftUID;
        m_draftUIDValidity = restoring->draftUIDValidity;
        if (restoring->replyToMessageID)
            m_replyToID = restoring->replyToMessageID;
        m_restoredInReplyTo = restoring->inReplyTo;
        m_restoredReferences = restoring->references;
        // A restored message without a draft UID is marked as the only copy, and hasContent then
        // treats its headers as typed by the user.
        m_onlyCopy = !restoring->draftUID;
        // HTML wins over plain text when the saved message has both.
        m_initialBody = restoring->html.isEmpty() ? RichText::plain(restoring->text, fontSize())
                                                   : RichText::attributed(restoring->html, fontSize());
        // A restored message carries its quote inside its body.
        m_quoteHTML.clear();
    }
    // Restored messages and draft requests get no signature appended; every other fresh composer
    // gets one when a signature is chosen.
    if (!restoring && m_request.kind != Kind::draft)
        appendSignature();
    if (m_request.aiPrompt)
        m_aiPrompt = *m_request.aiPrompt;
}

QString ComposerModel::forwardBlock(const QString &messageID) const
{
    const MessageSummary message = m_store.messages().value(messageID);
    QStringList to;
    for (const MailAddress &address : message.to)
        to.append(address.name.isEmpty() ? address.email : address.name + u" <"_qs + address.email + u'>');

    const MessageBody *held = m_store.body(messageID);
    // The content prefers the stored HTML body, then the stored plain text turned into HTML, then
    // the summary's preview when no usable body is held.
    QString content;
    if (usable(held) && held->html)
        content = Drafter::stripDocument(*held->html);
    else if (usable(held) && held->text)
        content = HTMLText::fromText(*held->text);
    else
        content = HTMLText::fromText(message.preview);

    // Header values are HTML-escaped, while the content is appended as it is.
    return u"<br><br><div>---------- Forwarded message ----------<br>From: "_qs
        + HTMLText::escape(message.from.plain()) + u"<br>Date: "_qs + Drafter::localDate(message.date, false)
        + u"<br>Subject: "_qs + HTMLText::escape(message.subject) + u"<br>To: "_qs
        + HTMLText::escape(to.join(u", ")) + u"</div><br>"_qs + content;
}

QList<Attachment> ComposerModel::forwardableAttachments(const QString &messageID) const
{
    const MessageBody *held = m_store.body(messageID);
    QList<Attachment> kept;
    if (!usable(held))
        return kept;
    // Only non-inline attachments whose local file still exists are forwarded; inline pictures and
    // attachments without a local file stay behind.
    for (const Attachment &attachment : held->attachments) {
        if (!attachment.isInline && attachment.localPath && QFileInfo::exists(*attachment.localPath))
            kept.append(attachment);
    }
    return kept;
}

// ---- fields ----------------------------------------------------------------------------------

void ComposerModel::setClosing()
{
    m_closing = true;
    emit changed();
}

void ComposerModel::setNotice(std::optional<QString> notice)
{
    m_notice = std::move(notice);
    emit changed();
}

// From here on body(), switchSignature, insertTemplate and hasSignatureInBody work on this
// document; the cursor callback gives insertTemplate the editor's current position.
void ComposerModel::attachEditor(QTextDocument *document, std::function<QTextCursor()> cursor)
{
    m_editor = document;
    m_editorCursor = std::move(cursor);
}

const QTextDocument &ComposerModel::body() const
{
    // Before an editor is attached, the body is the document built during set-up.
    return m_editor ? *m_editor : *m_initialBody;
}

// ---- identity, signature, templates ----------------------------------------------------------

void ComposerModel::setFrom(const Account &account, const std::optional<MailAddress> &alias)
{
    // The signature follows the account only when the account really changes and its signature
    // differs; choosing another alias of the same account keeps whatever signature the user
    // picked.
    const bool sameAccount = account.id == m_accountID;
    m_accountID = account.id;
    m_fromAddress = alias ? *alias : account.address();
    const std::optional<QString> belongs
        = account.signatureID ? account.signatureID : m_store.settings().defaultSignatureID;
    if (!sameAccount && belongs != m_signatureID)
        switchSignature(belongs);
    emit changed();
}

std::optional<Signature> ComposerModel::signature() const
{
    if (!m_signatureID)
        return std::nullopt;
    // A signature ID that is no longer in the store gives no signature, just as when none is
    // chosen.
    for (const Signature &each : m_store.signatures()) {
        if (each.id == *m_signatureID)
            return each;
    }
    return std::nullopt;
}

QString ComposerModel::signatureText(const Signature &signature)
{
    // An HTML signature is rendered first, so its plain text can be compared with the body's plain
    // text in hasContent.
    return signature.isHTML ? RichText::attributed(signature.text)->toPlainText() : signature.text;
}

QString ComposerModel::outgoingFolder() const
{
    return m_store.persistence().root() + u"/Outgoing"_qs;
}

double ComposerModel::fontSize() const
{
    return m_store.settings().composeFontSize;
}

void ComposerModel::appendSignature()
{
    const std::optional<Signature> current = signature();
    if (!current)
        return;
    // This writes into m_initialBody, so it matters only before an editor is attached; two
    // newlines separate the body text from the block.
    QTextCursor end(m_initialBody.get());
    end.movePosition(QTextCursor::End);
    ComposerBody::insertDocument(end, *RichText::plain(u"\n\n"_qs, fontSize()));
    ComposerBody::insertSignature(end, *current, fontSize());
}

void ComposerModel::switchSignature(const std::optional<QString> &id)
{
    // Without an editor only the ID changes, and any signature already in the initial body stays
    // as it is.
    if (!m_editor) {
        m_signatureID = id;
        emit changed();
        return;
    }
    QTextDocument &document = *m_editor;
    ComposerBody::removeSignatures(document);
    // The newlines put in front of the old block stay, at most two of them.
    while (document.toPlainText().endsWith(u"\n\n\n"_qs)) {
        QTextCursor last(&document);
        last.movePosition(QTextCursor::End);
        last.deletePreviousChar();
    }
    m_signatureID = id;
    if (const std::optional<Signature> current = signature()) {
        QTextCursor end(&document);
        end.movePosition(QTextCursor::End);
        const QString text = document.toPlainText();
        // The padding always leaves one blank line before the new block: "Hi" gets "\n\n", "Hi\n"
        // gets "\n", and "Hi\n\n" gets nothing.
        if (!text.endsWith(u"\n\n"_qs))
            ComposerBody::insertDocument(end, *RichText::plain(text.endsWith(u'\n') ? u"\n"_qs : u"\n\n"_qs,
                                                               fontSize()));
        ComposerBody::insertSignature(end, *current, fontSize());
    }
    emit changed();
}

void ComposerModel::insertTemplate(const Template &chosen)
{
    // Subject and recipients fill only empty fields, so a template never overwrites what the user
    // typed; the body goes in as plain text, and only when an editor is attached, at the
    // callback's cursor or otherwise at the start of the document.
    if (m_subject.isEmpty())
        m_subject = chosen.subject;
    if (m_to.isEmpty())
        m_to = MailAddress::parseList(chosen.to);
    if (m_editor) {
        QTextCursor cursor = m_editorCursor ? m_editorCursor() : QTextCursor(m_editor.data());
        cursor.insertText(chosen.body);
    }
    emit changed();
}

QString ComposerModel::windowTitle() const
{
    using Kind = ComposeRequest::Kind;
    // Replies fall back to "Reply", and new messages, drafts and templates fall back to "New
    // Message"; a forward has no fallback and shows its subject as it is.
    switch (m_request.kind) {
    case Kind::reply:
    case Kind::replyAll:
        return m_subject.isEmpty() ? u"Reply"_qs : m_subject;
    case Kind::forward:
        return m_subject;
    case Kind::new_:
    case Kind::draft:
    case Kind::template_:
        break;
    }
    return m_subject.isEmpty() ? u"New Message"_qs : m_subject;
}

bool ComposerModel::isReply() const
{
    // This is also true for other kinds of composer when they are linked to a message or were
    // restored with an in-reply-to value.
    return m_request.kind == ComposeRequest::Kind::reply || m_request.kind == ComposeRequest::Kind::replyAll
        || m_replyToID || m_restoredInReplyTo;
}

bool ComposerModel::hasContent() const
{
    // A body that holds only the current signature's text counts as empty: if the trimmed body and
    // the trimmed signature are both "Thanks", the body adds nothing.
    const QString text = body().toPlainText().trimmed();
    const std::optional<Signature> current = signature();
    const QString signed_ = current ? signatureText(*current).trimmed() : QString();
    if (!text.isEmpty() && text != signed_)
        return true;
    // A reply's or a draft's subject and recipients came with the request or from Drafts; closing
    // loses none of them.
    const bool typedHeaders = m_request.kind == ComposeRequest::Kind::new_ || m_onlyCopy;
    if (!m_subject.isEmpty() && typedHeaders)
        return true;
    // Attachments count for every kind of message, forwarded ones copied from the original
    // included.
    if (!m_attachments.isEmpty())
        return true;
    // A reply whose only content is its prefilled subject and recipients therefore reports no
    // content, while a new message with just a recipient reports some.
    if (!typedHeaders)
        return false;
    return !m_to.isEmpty() || !m_cc.isEmpty() || !m_bcc.isEmpty();
}

bool ComposerModel::hasSignatureInBody() const
{
    // False before an editor is attached, even when m_initialBody holds a signature.
    return m_editor && ComposerBody::hasSignature(*m_editor);
}
