// Building the outgoing message from the composer, validating it and handing it to the outbox.

#include "ComposerModel.h"

#include "HTMLText.h"
#include "MailStore.h"
#include "RichText.h"

#include <QStringList>

#include <array>

namespace {

// A reply reminder comes this long after the message was written (seconds), whenever it is sent.
constexpr double noReplyWait = 259200;

// Words that promise a file; looked for as plain substrings of the lower-cased body.
constexpr std::array attachmentWords{u"attached", u"attachment", u"enclosed", u"angehängt", u"ci-joint",
                                     u"adjunto", u"allegato"};

} // namespace

// Converts the quote to plain text and prefixes every line, empty ones included, with "> ". For
// example, "Hi\n\nBye" becomes "> Hi\n> \n> Bye".
QString ComposerModel::quotedText(const QString &quoteHTML)
{
    QStringList lines = HTMLText::toText(quoteHTML).split(u'\n');
    for (QString &line : lines)
        line.prepend(u"> "_qs);
    return lines.join(u'\n');
}

// Gives nothing when the store no longer has the composing account. Otherwise the body's HTML is
// wrapped in a div styled with the compose font size, and the quote follows it unchanged. The
// pictures RichText::html meets in the body join the file attachments.
std::optional<OutgoingMessage> ComposerModel::build(double sendAt) const
{
    if (!m_store.account(m_accountID))
        return std::nullopt;

    QList<Attachment> inlinePictures;
    // RichText::html fills inlinePictures as it goes, writing each picture as a PNG under
    // outgoingFolder() and referring to it by content ID.
    const QString fragment = RichText::html(body(), outgoingFolder(), inlinePictures, fontSize());

    OutgoingMessage message = envelope(sendAt);
    message.html = u"<div style=\"font-family:-apple-system,Helvetica,Arial,sans-serif;font-size:"_qs
        + QString::number(qint64(m_store.settings().composeFontSize)) + u"px;line-height:1.45\">"_qs + fragment
        + u"</div>"_qs + m_quoteHTML;
    message.text = RichText::text(body());
    // The plain-text part carries the quote only when there is one, separated from the body by a
    // blank line.
    if (!m_quoteHTML.isEmpty())
        message.text += u"\n\n"_qs + quotedText(m_quoteHTML);
    message.attachments = m_attachments + inlinePictures;
    return message;
}

// Made for a recovery file rather than for sending. Its send time is the current clock time. Its
// pictures stay inside the HTML as data URLs through portableHTML, so it lists only the file
// attachments.
OutgoingMessage ComposerModel::recoveryCopy() const
{
    OutgoingMessage message = envelope(m_store.clock().now());
    // Pictures stay inside the copy: nothing is written to the outgoing folder each time it is made.
    message.html = Drafter::stripDocument(RichText::portableHTML(body())) + m_quoteHTML;
    message.text = RichText::text(body());
    message.attachments = m_attachments;
    return message;
}

// Fills the headers shared by build and recoveryCopy. Threading values restored from a reopened
// copy win. Otherwise they come from the answered message, if the store still holds it. For
// example, answering message c whose references are [a, b] gives inReplyTo c and references [a, b,
// c].
OutgoingMessage ComposerModel::envelope(double sendAt) const
{
    OutgoingMessage message;
    message.accountID = m_accountID;
    message.from = m_fromAddress;
    message.to = m_to;
    message.cc = m_cc;
    message.bcc = m_bcc;
    message.subject = m_subject;

    const MessageSummary *answered = nullptr;
    if (m_replyToID) {
        const auto found = m_store.messages().constFind(*m_replyToID);
        if (found != m_store.messages().cend())
            answered = &*found;
    }
    if (m_restoredInReplyTo)
        message.inReplyTo = m_restoredInReplyTo;
    else if (answered && !answered->messageID.isEmpty())
        message.inReplyTo = answered->messageID;
    if (!m_restoredReferences.isEmpty()) {
        message.references = m_restoredReferences;
    } else if (answered) {
        message.references = answered->references;
        if (!answered->messageID.isEmpty())
            message.references.append(answered->messageID);
    }
    message.sendAt = sendAt;
    // A draft saved under another account keeps its UID there; this one must not touch it.
    if (m_draftAccountID && *m_draftAccountID == m_accountID) {
        message.draftUID = m_draftUID;
        message.draftUIDValidity = m_draftUIDValidity;
    }
    message.replyToMessageID = m_replyToID;
    // Counted from now, not from sendAt, so scheduling the message later does not move the
    // reminder.
    if (m_remindIfNoReply)
        message.remindIfNoReplyBy = m_store.clock().now() + noReplyWait;
    return message;
}

// Gives the first problem as a sentence for the notice, or nothing when the message may go. The
// checks run in a fixed order: some recipient at all, then each address through to, cc and bcc,
// then the account. So the first invalid address is the one named.
std::optional<QString> ComposerModel::validate() const
{
    if (m_to.isEmpty() && m_cc.isEmpty() && m_bcc.isEmpty())
        return u"Add someone to send it to."_qs;
    for (const QList<MailAddress> *list : {&m_to, &m_cc, &m_bcc}) {
        for (const MailAddress &address : *list) {
            if (!address.isValid())
                return u"“"_qs + address.email + u"” doesn't look like an address."_qs;
        }
    }
    if (!m_store.account(m_accountID))
        return u"Add an account to send from."_qs;
    return std::nullopt;
}

// `at` schedules the message and must lie in the future; without it the message goes now.
// `archive` overrides the sendAndArchive setting. Each refusal leaves the composer open. A draft
// save or a close in progress returns silently, as does declining the missing-attachment question.
void ComposerModel::send(const std::optional<double> &at, const std::optional<bool> &archive)
{
    if (m_savingDraft || m_closing)
        return;
    if (staging()) {
        setNotice(u"Wait until the attachments are added, then send."_qs);
        return;
    }
    const double now = m_store.clock().now();
    if (at && *at <= now) {
        setNotice(u"Choose a send time in the future."_qs);
        return;
    }
    if (const std::optional<QString> refusal = validate()) {
        setNotice(*refusal);
        return;
    }
    // Runs only when no file is attached and an editor exists. If no confirmation callback is set,
    // a body that mentions an attachment is held back.
    if (m_attachments.isEmpty() && m_editor) {
        const QString text = m_editor->toPlainText().toLower();
        bool promised = false;
        for (const char16_t *word : attachmentWords)
            promised = promised || text.contains(QStringView(word));
        if (promised && !(m_confirmNoAttachment && m_confirmNoAttachment()))
            return;
    }
    std::optional<OutgoingMessage> message = build(at.value_or(now));
    if (!message)
        return;
    message->archiveOnSend = archive.value_or(m_store.settings().sendAndArchive);
    // The second argument tells the store whether the message is scheduled. A failed enqueue shows
    // the outbox's notice, and m_sent stays false.
    if (!m_store.enqueue(*message, at.has_value())) {
        setNotice(Outbox::unsavedNotice());
        return;
    }
    m_sent = true;
    // Closing lets the registry drop its hold; the model must outlive this call.
    const std::shared_ptr<ComposerModel> keep = weak_from_this().lock();
    // Marked closing before m_close runs, so a recovery write that fires afterwards finds the
    // model closing and writes nothing.
    setClosing();
    if (m_close)
        m_close();
}
