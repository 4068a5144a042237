// The composer's AI help: drafting or revising from a typed instruction, answering a question about
// the answered message, and fixing the grammar of the user's own text.

#include "ComposerModel.h"

#include "AIPrompts.h"
#include "AIService.h"
#include "ComposerBody.h"
#include "MailError.h"
#include "MailStore.h"
#include "RichText.h"
#include "UnicodeText.h"

#include <QTextCursor>

#include <exception>

namespace {

// Shown as guidance rather than on the notice line when a reply revision is dropped because the
// user's text changed while the request was out; the prompt is kept so the user can ask again.
const QString editedDuringRequest
    = u"You edited the reply while AI was working. Ask again to revise your latest version."_qs;

} // namespace

void ComposerModel::setAIWorking(bool working)
{
    m_aiWorking = working;
    emit changed();
}

void ComposerModel::failAI(const QString &error)
{
    // The prompt and the body stay, so the user can ask again.
    m_notice = error;
    // This single changed signal covers both the notice just set and the working flag.
    setAIWorking(false);
}

void ComposerModel::setGuidance(std::optional<QString> guidance)
{
    m_aiGuidance = std::move(guidance);
    emit changed();
}

QString ComposerModel::userText() const
{
    // Without an editor there is no live body to read, so the assistant starts from an empty text.
    return m_editor ? ComposerBody::userText(*m_editor) : QString();
}

void ComposerModel::runAI()
{
    const QString prompt = UnicodeText::trimmed(m_aiPrompt);
    // A blank prompt, a request already running or a draft upload in flight is ignored; saveDraft
    // in turn refuses while m_aiWorking is set, so an AI edit and an upload never overlap.
    if (prompt.isEmpty() || m_aiWorking || m_savingDraft)
        return;
    // The fields are set directly so that only one changed signal goes out before the request
    // starts.
    m_aiWorking = true;
    m_notice.reset();
    m_aiGuidance.reset();
    emit changed();
    // The coroutine holds a shared pointer, which keeps the composer alive until the request ends;
    // the trimmed start text is what it later compares the body against.
    instruct(shared_from_this(), prompt, UnicodeText::trimmed(userText()));
}

QCoro::Task<void> ComposerModel::instruct(std::shared_ptr<ComposerModel> self, QString prompt, QString startText)
{
    MailStore &store = self->m_store;
    std::optional<MessageSummary> answered;
    // The reply-assistance path is taken only when the answered message is still in the store;
    // otherwise the request is handled as a new draft.
    if (self->m_replyToID) {
        const auto found = store.messages().constFind(*self->m_replyToID);
        if (found != store.messages().cend())
            answered = *found;
    }
    QString error;
    try {
        if (answered) {
            auto asking = AIService::assistWithReply(*answered, prompt, store, startText);
            const AIService::ReplyAssistance assistance = co_await asking;
            // An answer is a note to the user: the body is left as it is and the prompt is
            // cleared.
            if (assistance.kind == AIService::ReplyAssistance::Kind::answer) {
                self->m_aiPrompt.clear();
                self->setGuidance(assistance.text);
                self->setAIWorking(false);
                co_return;
            }
            // Comparing the user's text is the only sign of typing during the request.
            if (UnicodeText::trimmed(self->userText()) != startText) {
                self->setGuidance(editedDuringRequest);
                self->setAIWorking(false);
                co_return;
            }
            // Reached only when the user's text is unchanged since the request began, so no typing
            // is overwritten.
            self->replaceBody(assistance.text);
        } else {
            // Bcc recipients are not passed to the drafting call.
            const QList<MailAddress> recipients = self->m_to + self->m_cc;
            // An account id that no account has is passed as none.
            const std::optional<QString> accountID
                = store.account(self->m_accountID) ? std::optional<QString>(self->m_accountID) : std::nullopt;
            auto drafting = AIService::draftNew(prompt, store, startText, recipients, self->m_subject, accountID,
                                                self->hasSignatureInBody());
            const AIAnswerText::Draft draft = co_await drafting;
            // A new message always takes the suggested subject, while a reply or forward takes it
            // only if its subject is empty; an empty suggestion never overwrites a subject.
            const bool subjectOpen
                = self->m_subject.isEmpty() || self->m_request.kind == ComposeRequest::Kind::new_;
            if (subjectOpen && !draft.subject.isEmpty())
                self->m_subject = draft.subject;
            self->replaceBody(draft.body);
        }
    } catch (...) {
        // Any failure, including one thrown by replaceBody, reaches the notice line through
        // failAI.
        error = MailError::describe(std::current_exception());
    }
    if (!error.isEmpty()) {
        self->failAI(error);
        co_return;
    }
    // Only a body change gets this far; the answer path and the edited-meanwhile path return
    // earlier without logging.
    self->m_aiPrompt.clear();
    store.activityLog().log(ActivityItem::Kind::ai, u"Drafted with AI"_qs, prompt);
    self->setAIWorking(false);
}

void ComposerModel::fixGrammar()
{
    const QString text = UnicodeText::trimmed(userText());
    // With nothing to correct, the working flag never goes up and no request starts.
    if (text.isEmpty())
        return;
    setAIWorking(true);
    correct(shared_from_this(), text);
}

QCoro::Task<void> ComposerModel::correct(std::shared_ptr<ComposerModel> self, QString text)
{
    QString answer;
    QString error;
    try {
        auto asking = AIService::complete(AIPrompts::grammarSystem, text, self->m_store, false);
        answer = co_await asking;
    } catch (...) {
        error = MailError::describe(std::current_exception());
    }
    if (!error.isEmpty()) {
        self->failAI(error);
        co_return;
    }
    // The corrected text replaces everything in front of the signature.
    self->replaceBody(answer);
    // The subject is logged as the entry's detail.
    self->m_store.activityLog().log(ActivityItem::Kind::ai, u"Fixed the grammar"_qs, self->m_subject);
    self->setAIWorking(false);
}

void ComposerModel::replaceBody(const QString &text)
{
    if (!m_editor)
        return;
    QTextDocument &document = *m_editor;
    // The range runs from the document start to where the signature block begins or, when there is
    // no signature, to the end.
    const std::optional<int> signature = ComposerBody::signatureStart(document);
    QTextCursor range(&document);
    // The edit block makes the removal and the insertion a single undo step.
    range.beginEditBlock();
    if (signature)
        range.setPosition(*signature, QTextCursor::KeepAnchor);
    else
        range.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    range.removeSelectedText();
    // One empty line between the new text and the signature.
    ComposerBody::insertDocument(range, *RichText::plain(signature ? text + u"\n\n"_qs : text, fontSize()));
    range.endEditBlock();
    emit changed();
}
