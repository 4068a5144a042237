/*
 * Keeps the inline reply's state and ends it in one of four ways: queued in the outbox, handed to
 * a composer, forwarded, or dropped. Text lives in `m_text`; the editor reads and writes it
 * through the two lambdas given at construction, and `textChanged` tells the editor to refresh.
 * Assistant requests, grammar fixes and file copies run as detached coroutines that hold a
 * `QPointer` to the card and check it after each await, because the card can close at any time.
 * Closing only clears the store's inline-reply request, and the card is destroyed with it. Staged
 * copies are deleted on destruction unless the reply was sent.
 */
#include "InlineReplyController.h"

#include "AIPrompts.h"
#include "AttachmentStaging.h"
#include "CommandKeys.h"
#include "ComposerModel.h"
#include "HTMLText.h"
#include "MailError.h"
#include "MailStore.h"
#include "Persistence.h"
#include "QuickReplyAreaController.h"
#include "RichText.h"
#include "StagedCopies.h"
#include "UnicodeText.h"

#include <QLocale>
#include <QStringList>
#include <QVariantMap>

#include <cmath>

namespace {

QString addressText(const MailAddress &address)
{
    // Example: a name with an address gives "Name (address)"; an empty name gives the bare
    // address.
    return address.name.isEmpty() ? address.email : address.name + u" ("_qs + address.email + u")"_qs;
}

// Shared by `writing` and `correcting` when the text changed while a request was running.
const QString editedMeanwhile = u"You edited the reply while AI was working. Ask again to revise your latest version."_qs;

// A size as the platform's file-style byte count writes it: decimal units, whole kilobytes.
QString fileSize(std::int64_t bytes)
{
    // Examples: 1 gives "1 byte"; 1500 gives llround(1.5) = 2, so "2 KB"; 2,500,000 gives 2.5,
    // which is under 100, so "2.5 MB" with one decimal.
    if (bytes == 0)
        return u"Zero KB"_qs;
    if (bytes < 1000)
        return bytes == 1 ? u"1 byte"_qs : QString::number(bytes) + u" bytes"_qs;
    const QLocale locale = QLocale::system();
    if (bytes < 1000 * 1000)
        return locale.toString(std::llround(double(bytes) / 1000)) + u" KB"_qs;
    const char *units[] = {"MB", "GB", "TB"};
    double value = double(bytes) / (1000 * 1000);
    int unit = 0;
    // Scales by 1000 until under 1000, stopping at TB. For example, 1,234,000,000 bytes is 1234
    // MB, then 1.234, so "1.2 GB". Larger sizes stay in TB, however many digits that takes.
    for (; value >= 1000 && unit < 2; ++unit)
        value /= 1000;
    return locale.toString(value, 'f', value < 100 ? 1 : 0) + u' ' + QLatin1StringView(units[unit]);
}

} // namespace

InlineReplyController::Assistant InlineReplyController::Assistant::service()
{
    // Both lambdas forward to the AI service; the grammar call passes false as the service's last
    // argument.
    return {[](MessageSummary message, QString instruction, MailStore &store, QString current) {
                return AIService::assistWithReply(std::move(message), std::move(instruction), store, std::move(current));
            },
            [](QString system, QString prompt, MailStore &store) {
                return AIService::complete(std::move(system), std::move(prompt), store, false);
            }};
}

InlineReplyController::InlineReplyController(MailStore &store, MessageSummary message, Assistant assistant,
                                             QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_message(std::move(message))
    , m_assistant(std::move(assistant))
    , m_editor([this] { return m_text; }, [this](const QString &text) { setText(text); })
    , m_formatBar(m_editor, [this] { return grammarItem(); })
{
    // Text prefilled by a chosen suggestion arrives in the request; otherwise the reply starts
    // empty.
    if (const std::optional<InlineReplyRequest> &request = m_store.inlineReply()) {
        m_all = request->all;
        m_text = request->text;
    }
    m_prompt = QuickReplyAreaController::sampleLine(m_message, m_store);
    // The assistant field opens by itself only for an empty reply with an assistant configured.
    m_aiOpen = offersAssistant() && m_text.isEmpty();
    m_showFormat = m_store.settings().quickReplyShowsFormatting;
    // The editor asks the controller first and breaks the line or handles Escape itself only when
    // these return false.
    m_editor.onReturn = [this] { return returnPressed(); };
    m_editor.onEscape = [this] { return escapePressed(); };
    connect(this, &InlineReplyController::textChanged, &m_editor, &QuickReplyEditor::hostChanged);
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::inlineReply)
            requestChanged();
        else if (property == MailStore::Property::settings)
            emit changed();
    });
}

InlineReplyController::~InlineReplyController()
{
    // Closed without sending: the copies staged for the reply are nobody's now. A composer the reply
    // went to stages its own from the sources.
    if (!m_sent)
        StagedCopies::remove(attachments(), root());
}

QString InlineReplyController::root() const { return m_store.persistence().root(); }

void InlineReplyController::requestChanged()
{
    // A request gone means the card is about to go with it.
    const std::optional<InlineReplyRequest> &request = m_store.inlineReply();
    if (!request)
        return;
    // An empty request text never clears what is already typed; only a different, non-empty text
    // replaces it.
    m_all = request->all;
    if (!request->text.isEmpty() && request->text != m_text) {
        m_text = request->text;
        emit textChanged();
    }
    emit changed();
}

void InlineReplyController::setText(const QString &text)
{
    // The equality check stops the editor's write-back from emitting again when the editor reports
    // the text it was just given.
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
    // The drafter works out the recipients from the message and the reply-all flag. For example,
    // three addresses across To and Cc show as the first one "and 2 more".
    const Drafter::ReplyRecipients recipients = m_store.drafter().replyRecipients(m_message, m_all);
    const QList<MailAddress> everyone = recipients.to + recipients.cc;
    if (everyone.isEmpty())
        return {};
    const QString first = addressText(everyone.first());
    if (everyone.size() == 1)
        return first;
    return first + u" and "_qs + QString::number(everyone.size() - 1) + u" more"_qs;
}

bool InlineReplyController::canSend() const
{
    // A copy still being staged blocks sending, as does a running assistant request.
    return (!UnicodeText::trimmed(m_text).isEmpty() || !m_files.isEmpty()) && !m_working && m_staging.isEmpty();
}

QString InlineReplyController::sendHelp() const
{
    return CommandKeys::text(m_store.settings().quickReplyReturnSends ? u"Send (Return or ⌘↩) · ⇧↩ for a new line"_qs
                                                                      : u"Send (⌘↩)"_qs);
}

QString InlineReplyController::popOutHelp() { return u"Open in a full window"_qs; }

QString InlineReplyController::formatHelp() const
{
    return m_showFormat ? u"Hide Formatting"_qs : u"Show Formatting"_qs;
}

bool InlineReplyController::offersAssistant() const { return m_store.settings().aiProvider != AIProvider::off; }

void InlineReplyController::setPrompt(const QString &prompt)
{
    if (prompt == m_prompt)
        return;
    m_prompt = prompt;
    emit changed();
}

QString InlineReplyController::promptPlaceholder() const
{
    return m_text.isEmpty() ? u"Describe a reply or ask if one is needed"_qs : u"How should AI revise this reply?"_qs;
}

QVariantList InlineReplyController::files() const
{
    QVariantList chips;
    for (const File &file : m_files) {
        const Attachment &attachment = file.attachment;
        chips.append(QVariantMap{{u"id"_qs, attachment.id},
                                 {u"filename"_qs, attachment.filename},
                                 {u"size"_qs, fileSize(attachment.size)},
                                 {u"icon"_qs, attachment.icon()},
                                 {u"removeHelp"_qs, u"Remove "_qs + attachment.filename}});
    }
    return chips;
}

const QList<Attachment> InlineReplyController::attachments() const
{
    QList<Attachment> attachments;
    for (const File &file : m_files)
        attachments.append(file.attachment);
    return attachments;
}

void InlineReplyController::send()
{
    const QString trimmed = UnicodeText::trimmed(m_text);
    // Whitespace-only text with no files is ignored silently; the other refusals below set
    // `m_error`.
    if (trimmed.isEmpty() && m_files.isEmpty())
        return;
    // A file still being copied would go missing from the reply without a word.
    if (!m_staging.isEmpty()) {
        m_error = u"Wait until the attachments are added, then send."_qs;
        emit changed();
        return;
    }
    const Account *account = m_store.account(m_message.accountID);
    if (!account)
        return;
    const Drafter::ReplyRecipients recipients = m_store.drafter().replyRecipients(m_message, m_all);
    const QList<MailAddress> everyone = recipients.to + recipients.cc;
    const bool valid = std::all_of(everyone.cbegin(), everyone.cend(), [](const MailAddress &a) { return a.isValid(); });
    if (everyone.isEmpty() || !valid) {
        m_error = u"This reply has no valid recipient. Open it in the composer to edit the address."_qs;
        emit changed();
        return;
    }
    QList<Attachment> inlinePictures;
    QString html;
    // The plain-text part says what the HTML part says: the text, the signature, the quote.
    QStringList text;
    if (!trimmed.isEmpty()) {
        const QTextDocument *body = m_editor.document();
        // Without a rich document the HTML is built from the trimmed plain text. Inline pictures
        // come back in `inlinePictures` and are sent as extra attachments.
        html = body ? RichText::html(*body, StagedCopies::folder(root()), inlinePictures, QuickReplyEditor::fontSize())
                    : HTMLText::fromText(trimmed);
        text.append(body ? UnicodeText::trimmed(RichText::text(*body)) : trimmed);
    }
    // The account's own signature wins; the app-wide default applies only when the account has
    // none. A signature ID that no longer matches any signature adds nothing.
    const std::optional<QString> signatureID =
        account->signatureID ? account->signatureID : m_store.settings().defaultSignatureID;
    if (signatureID) {
        const QList<Signature> &signatures = m_store.signatures();
        const auto found = std::find_if(signatures.cbegin(), signatures.cend(),
                                        [&](const Signature &s) { return s.id == *signatureID; });
        if (found != signatures.cend()) {
            html += u"<br><div class=\"fc-signature\">"_qs + (found->isHTML ? found->text : HTMLText::fromText(found->text))
                    + u"</div>"_qs;
            text.append(ComposerModel::signatureText(*found));
        }
    }
    const QString quote = m_store.drafter().quoteHTML(m_message);
    html += quote;
    text.append(ComposerModel::quotedText(quote));

    OutgoingMessage outgoing;
    outgoing.accountID = account->id;
    const MailAddress from = account->address();
    outgoing.from = MailAddress{from.name.trimmed(), from.email.trimmed()};
    outgoing.to = recipients.to;
    outgoing.cc = recipients.cc;
    // The check ignores case, so "RE: Lunch" is kept as it is and "Lunch" becomes "Re: Lunch".
    outgoing.subject = m_message.subject.toLower().startsWith(u"re:") ? m_message.subject
                                                                       : u"Re: "_qs + m_message.subject;
    outgoing.html = html;
    outgoing.text = text.join(u"\n\n"_qs);
    outgoing.attachments = attachments() + inlinePictures;
    outgoing.references = m_message.references;
    // Threading headers are extended only when the original has a Message-ID; otherwise the
    // references are copied unchanged.
    if (!m_message.messageID.isEmpty()) {
        outgoing.inReplyTo = m_message.messageID;
        outgoing.references.append(m_message.messageID);
    }
    outgoing.replyToMessageID = m_message.id;
    outgoing.archiveOnSend = m_store.settings().sendAndArchive;
    // If queueing fails, the card stays open with the notice and the text is kept.
    if (!m_store.enqueue(std::move(outgoing), false)) {
        m_error = Outbox::unsavedNotice();
        emit changed();
        return;
    }
    // Set before `close` so the destructor leaves the staged copies to the outbox.
    m_sent = true;
    close();
}

ComposeRequest InlineReplyController::handOver(ComposeRequest::Kind kind) const
{
    ComposeRequest request;
    request.kind = kind;
    request.messageID = m_message.id;
    const QTextDocument *body = m_editor.document();
    // The composer receives HTML when a rich document exists, and the plain text otherwise.
    request.bodyIsHTML = body != nullptr;
    request.body = body ? RichText::portableHTML(*body) : m_text;
    return request;
}

void InlineReplyController::popOut()
{
    ComposeRequest request = handOver(m_all ? ComposeRequest::Kind::replyAll : ComposeRequest::Kind::reply);
    for (const File &file : m_files)
        request.attachments.append(file.source);
    // Files still being copied go along: the composer copies them again.
    request.attachments.append(m_staging);
    // `close` ends the request the card lives by, so the store is held in a local and no member is
    // read after it.
    MailStore &store = m_store;
    close();
    store.compose(std::move(request));
}

void InlineReplyController::forward()
{
    ComposeRequest request = handOver(ComposeRequest::Kind::forward);
    MailStore &store = m_store;
    close();
    store.compose(std::move(request));
}

void InlineReplyController::close() { m_store.windowState().setInlineReply(std::nullopt); }

void InlineReplyController::dismissError()
{
    if (!m_error)
        return;
    m_error.reset();
    emit changed();
}

bool InlineReplyController::returnPressed()
{
    if (!m_store.settings().quickReplyReturnSends)
        return false;
    // With files still copying, Return with text still goes to `send`, which shows the "wait"
    // error instead of inserting a line break.
    if (!m_staging.isEmpty() && !UnicodeText::trimmed(m_text).isEmpty()) {
        // Neither sent nor a line break: the user meant to send.
        send();
        return true;
    }
    // When nothing can be sent, Return falls back to a line break.
    if (!canSend())
        return false;
    send();
    return true;
}

bool InlineReplyController::escapePressed()
{
    // Escape closes the card only when the text is empty, so typed text is never lost this way.
    if (!m_text.isEmpty())
        return false;
    close();
    return true;
}

void InlineReplyController::toggleAssistant()
{
    m_aiOpen = !m_aiOpen;
    emit changed();
    if (m_aiOpen)
        emit promptFocusWanted();
}

void InlineReplyController::toggleFormat()
{
    m_showFormat = !m_showFormat;
    const bool shown = m_showFormat;
    // The choice is saved in the settings, so the next reply card opens the same way.
    m_store.changeSettings([shown](AppSettings &settings) { settings.quickReplyShowsFormatting = shown; });
    emit changed();
    emit m_editor.focusWanted();
}

void InlineReplyController::write()
{
    const QString instruction = UnicodeText::trimmed(m_prompt);
    if (instruction.isEmpty() || m_working)
        return;
    m_working = true;
    m_error.reset();
    m_guidance.reset();
    emit changed();
    // The coroutine is not awaited. The input text is copied so the result can be checked against
    // later edits.
    writing(this, instruction, m_text);
}

QCoro::Task<void> InlineReplyController::writing(QPointer<InlineReplyController> self, QString instruction,
                                                 QString start)
{
    AIService::ReplyAssistance result;
    QString failure;
    try {
        auto asking = self->m_assistant.assist(self->m_message, instruction, self->m_store, start);
        result = co_await asking;
    } catch (...) {
        // Any exception becomes the error line's text.
        failure = MailError::describe(std::current_exception());
    }
    // The card went while the assistant worked.
    if (!self)
        co_return;
    self->m_working = false;
    if (!failure.isEmpty()) {
        self->m_error = failure;
    } else if (result.kind == AIService::ReplyAssistance::Kind::answer) {
        // An answer, rather than a draft, is shown as guidance; the reply text is left alone.
        self->m_guidance = result.text;
        self->m_prompt.clear();
    } else if (!QuickReplyEditor::sameText(self->m_text, start)) {
        // The user's edit is never overwritten: the draft waits for the next request.
        self->m_error = editedMeanwhile;
    } else {
        self->m_aiOpen = false;
        self->m_prompt.clear();
        self->m_store.activityLog().log(ActivityItem::Kind::ai,
                                        u"Wrote a reply to "_qs + self->m_message.from.display(), instruction);
        // `setText` emits `textChanged`, which the editor follows.
        self->setText(result.text);
    }
    emit self->changed();
}

std::optional<DropItem> InlineReplyController::grammarItem()
{
    if (!offersAssistant())
        return std::nullopt;
    DropItem item{DropItem::Kind::action, u"Fix Grammar with WrenfieldAI"_qs};
    item.glyph = DropItem::Glyph::icon(u"spell-check"_qs);
    // The row's action holds only a `QPointer`, so choosing it after the card is gone does
    // nothing.
    item.action = [self = QPointer(this)] {
        if (self)
            self->fixGrammar();
    };
    return item;
}

void InlineReplyController::fixGrammar()
{
    if (UnicodeText::trimmed(m_text).isEmpty())
        return;
    correcting(this, m_text);
}

QCoro::Task<void> InlineReplyController::correcting(QPointer<InlineReplyController> self, QString start)
{
    QString answer;
    QString failure;
    try {
        auto asking = self->m_assistant.complete(AIPrompts::grammarSystem, start, self->m_store);
        answer = co_await asking;
    } catch (...) {
        failure = MailError::describe(std::current_exception());
    }
    if (!self)
        co_return;
    // A grammar result is dropped if the request failed or the text changed meanwhile. A
    // successful result signals through `setText` alone.
    if (!failure.isEmpty() || !QuickReplyEditor::sameText(self->m_text, start)) {
        self->m_error = failure.isEmpty() ? editedMeanwhile : failure;
        emit self->changed();
        co_return;
    }
    self->setText(answer);
}

void InlineReplyController::add(const QList<QUrl> &urls)
{
    // Taken before appending, so a new staging run starts only when none is already running. A
    // running loop picks up the new sources itself, because it reads the queue again on each pass.
    const bool idle = m_staging.isEmpty();
    for (const QUrl &url : urls) {
        // Skips sources already attached or already queued, so adding the same file twice is a
        // no-op.
        const bool attached = std::any_of(m_files.cbegin(), m_files.cend(), [&](const File &f) { return f.source == url; });
        if (!attached && !m_staging.contains(url))
            m_staging.append(url);
    }
    // One run at a time, so the chips keep the order of every add.
    if (idle && !m_staging.isEmpty()) {
        emit changed();
        staging(this, root());
    }
}

QCoro::Task<void> InlineReplyController::staging(QPointer<InlineReplyController> self, QString root)
{
    while (self && !self->m_staging.isEmpty()) {
        // The source stays first in the queue until its copy finishes, so `canSend` stays false
        // for the whole copy.
        const QUrl url = self->m_staging.first();
        auto copying = AttachmentStaging::stage(url.toLocalFile(), StagedCopies::folder(root));
        const AttachmentStaging::Staged staged = co_await copying;
        const Attachment *attachment = std::get_if<Attachment>(&staged);
        if (!self) {
            // The card closed meanwhile: nobody will send or remove this copy.
            if (attachment)
                StagedCopies::remove({*attachment}, root);
            co_return;
        }
        self->m_staging.removeFirst();
        // A file that cannot be staged is passed over without a word.
        if (attachment) {
            self->m_files.append(File{url, *attachment});
            emit self->filesChanged();
        }
        emit self->changed();
    }
    // After a batch that left any file attached, focus goes back to the editor.
    if (self && !self->m_files.isEmpty())
        emit self->m_editor.focusWanted();
}

void InlineReplyController::remove(const QString &attachmentID)
{
    const auto found = std::find_if(m_files.begin(), m_files.end(),
                                    [&](const File &file) { return file.attachment.id == attachmentID; });
    // An unknown ID is ignored.
    if (found == m_files.end())
        return;
    // The staged copy is deleted before the chip is removed.
    StagedCopies::remove({found->attachment}, root());
    m_files.erase(found);
    emit filesChanged();
    emit changed();
}
