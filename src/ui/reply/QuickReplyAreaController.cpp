/*
 * Drives the area under a message: reply, reply-all and forward buttons, and short suggested
 * replies. `suggest` first checks whether the message looks automated and shows a notice.
 * Otherwise it uses canned demo lines, or starts the `ask` coroutine through the injected
 * suggester. `finish` turns the result into suggestions, a notice or an error. Choosing a
 * suggestion opens an inline reply prefilled with it, through the store's window state.
 */
#include "QuickReplyAreaController.h"

#include "AICancelled.h"
#include "AIError.h"
#include "AIService.h"
#include "CommandKeys.h"
#include "MailStore.h"

namespace {

const QString noReplyNeeded = u"No reply needed: "_qs;

} // namespace

QuickReplyAreaController::QuickReplyAreaController(MailStore &store, MessageSummary message, Suggester suggest,
                                                   QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_message(std::move(message))
    , m_suggest(std::move(suggest))
{
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::settings)
            emit settingsChanged();
    });
}

bool QuickReplyAreaController::offersSuggestions() const { return m_store.settings().aiProvider != AIProvider::off; }

QString QuickReplyAreaController::replyHelp() { return CommandKeys::text(u"Reply (⌘R)"_qs); }
QString QuickReplyAreaController::replyAllHelp() { return CommandKeys::text(u"Reply All (⇧⌘R)"_qs); }
QString QuickReplyAreaController::forwardHelp() { return CommandKeys::text(u"Forward (⇧⌘F)"_qs); }
QString QuickReplyAreaController::suggestHelp() { return u"WrenfieldAI suggests short replies"_qs; }

// An empty text means the inline reply starts blank.
void QuickReplyAreaController::reply() { m_store.windowState().setInlineReply(InlineReplyRequest{false, {}}); }

void QuickReplyAreaController::replyAll() { m_store.windowState().setInlineReply(InlineReplyRequest{true, {}}); }

void QuickReplyAreaController::forward() { m_store.compose(ComposeRequest::Kind::forward, m_message.id); }

void QuickReplyAreaController::choose(const QString &suggestion)
{
    // Any target other than the sender counts as reply-all.
    const bool all = m_store.settings().quickReplyTarget != QuickReplyTarget::sender;
    m_store.windowState().setInlineReply(InlineReplyRequest{all, suggestion});
    m_suggestions.clear();
    emit changed();
}

void QuickReplyAreaController::dismissNotice()
{
    if (!m_notice)
        return;
    m_notice.reset();
    emit changed();
}

void QuickReplyAreaController::dismissError()
{
    if (!m_error)
        return;
    m_error.reset();
    emit changed();
}

void QuickReplyAreaController::suggest()
{
    // A second request while one is running is ignored.
    if (m_suggesting)
        return;
    m_error.reset();
    m_notice.reset();
    const MessageSummary source = AIService::replySource(m_message, m_store);
    // When the source looks automated, the suggester is never called; the notice explains why.
    if (const std::optional<QString> reason = AIService::automatedReason(source, m_store)) {
        m_notice = noReplyNeeded + *reason + u". Use Reply if you want to write to them anyway."_qs;
        emit changed();
        return;
    }
    // Demo accounts get canned lines picked by subject, with no request made.
    if (usesDemoReplies()) {
        m_suggestions = demoReplies(m_message.subject);
        emit changed();
        return;
    }
    m_suggesting = true;
    emit changed();
    // The store is passed as a `QPointer` too, so the coroutine can tell whether it is still alive
    // after the await.
    ask(QPointer<QuickReplyAreaController>(this), QPointer<MailStore>(&m_store), m_message, m_suggest);
}

bool QuickReplyAreaController::usesDemoReplies() const
{
    const Account *account = m_store.account(m_message.accountID);
    return account && account->isDemo && AIService::appleAvailability()
           && m_store.settings().aiProvider == AIProvider::apple;
}

QCoro::Task<void> QuickReplyAreaController::ask(QPointer<QuickReplyAreaController> self, QPointer<MailStore> store,
                                                MessageSummary message, Suggester suggest)
{
    std::optional<QStringList> answer;
    std::optional<QString> failure;
    try {
        // A default-constructed `std::stop_token` has no stop state, so this request cannot be
        // stopped from here.
        answer = co_await suggest(message, *store, std::stop_token());
    } catch (const AICancelled &) {
        // A cancellation becomes an empty failure, which `finish` treats as failed but shows no
        // error for.
        failure = QString();
    } catch (const AIError &error) {
        failure = error.description();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The area went away with its message: its state is gone with it.
    if (!self || !store)
        co_return;
    self->finish(std::move(answer), std::move(failure));
}

void QuickReplyAreaController::finish(std::optional<QStringList> answer, std::optional<QString> failure)
{
    m_suggesting = false;
    if (failure) {
        if (!failure->isEmpty())
            m_error = *failure;
    } else if (answer->isEmpty()) {
        const MessageSummary source = AIService::replySource(m_message, m_store);
        const std::optional<QString> reason = AIService::automatedReason(source, m_store);
        m_notice = reason ? noReplyNeeded + *reason + u"."_qs : u"No useful replies were suggested."_qs;
    } else {
        m_suggestions = *answer;
    }
    emit changed();
}

int QuickReplyAreaController::pickLayout(const QList<qreal> &widths, qreal available)
{
    // Returns the index of the first layout whose width fits. For example, widths {500, 320, 200}
    // with 350 available give 1. When none fits, the result is the icons-only layout.
    for (int i = 0; i < widths.size(); ++i) {
        if (widths.at(i) <= available)
            return i;
    }
    return int(Layout::iconsOnly);
}

QStringList QuickReplyAreaController::demoReplies(const QString &subject)
{
    if (subject.startsWith(u"Q4 roadmap"))
        return {u"I'll send my comments by Thursday."_qs, u"Both changes sound right to me."_qs,
                u"Can we talk it through tomorrow?"_qs};
    if (subject.startsWith(u"Dinner"))
        return {u"We're in, count us both!"_qs, u"Saturday works, see you at 7:30."_qs,
                u"Can't make it this time, sorry!"_qs};
    return {u"Thanks, got it!"_qs, u"Sounds good to me."_qs, u"Let me get back to you."_qs};
}

QString QuickReplyAreaController::sampleLine(const MessageSummary &message, const MailStore &store)
{
    const Account *account = store.account(message.accountID);
    // Outside that one demo case the prompt starts empty, and the field shows its placeholder
    // instead.
    if (account && account->isDemo && message.subject.startsWith(u"Issue 114"))
        return u"Tell them I’m not interested."_qs;
    return {};
}
