/*
 * Drives one conversation summary card: construction resolves the thread and starts load(), which
 * serves a cached summary, makes a demo one, or launches the ask() coroutine. The card's state
 * follows two flags, text winning over error, error over loading. Each load replaces a
 * stop_source, and ask() writes back only when the card, the store and that load's token still
 * stand and the store still shows a summary for this message. Summaries land in the store's shared
 * cache keyed by the message's thread key.
 */
#include "SummaryCardModel.h"

#include "AICancelled.h"
#include "AIError.h"
#include "AIService.h"
#include "DemoAI.h"
#include "HighlightedSummary.h"
#include "MailStore.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

QString messagesText(qsizetype count)
{
    // 1 gives "1 message"; 0 or 3 give "0 messages" or "3 messages".
    return QString::number(count) + (count == 1 ? u" message"_qs : u" messages"_qs);
}

} // namespace

SummaryCardModel::SummaryCardModel(MailStore &store, MessageSummary message, Summarizer summarize, QObject *parent)
    : QObject(parent), m_store(store), m_message(std::move(message)), m_summarize(std::move(summarize))
{
    m_thread = m_store.mailLists().conversation(m_message);
    m_names = HighlightedSummary::names(m_thread, m_store);
    load();
}

// Stopping the token makes any running ask() drop its answer.
SummaryCardModel::~SummaryCardModel() { m_stop.request_stop(); }

QString SummaryCardModel::countText() const { return u"· "_qs + messagesText(m_thread.size()); }

SummaryCardModel::State SummaryCardModel::state() const
{
    return m_hasText ? State::result : m_hasError ? State::failure : State::loading;
}

void SummaryCardModel::close()
{
    // Writes only when a summary is shown, so closing twice changes nothing in the store.
    if (m_store.windowState().showSummaryFor())
        m_store.windowState().setShowSummaryFor(std::nullopt);
}

void SummaryCardModel::copy() const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(m_text);
    }
}

void SummaryCardModel::again()
{
    // The cache entry goes too, or load() would find and serve the old text.
    m_text.clear();
    m_hasText = false;
    QHash<QString, QString> summaries = m_store.assistantResults().summaries();
    summaries.remove(m_message.threadKey());
    m_store.assistantResults().setSummaries(std::move(summaries));
    emit changed();
    load();
}

void SummaryCardModel::load()
{
    // The previous load's token is stopped before a fresh source replaces it, so a slower earlier
    // answer is dropped by wanted().
    m_stop.request_stop();
    m_stop = std::stop_source();
    const QString key = m_message.threadKey();
    const auto cached = m_store.assistantResults().summaries().constFind(key);
    if (cached != m_store.assistantResults().summaries().cend()) {
        m_text = *cached;
        m_hasText = true;
        emit changed();
        return;
    }
    const Account *account = m_store.account(m_message.accountID);
    if (account && account->isDemo && m_store.settings().aiProvider == AIProvider::apple
        && AIService::appleAvailability()) {
        m_text = DemoAI::summary(m_message, m_thread);
        m_hasText = true;
        QHash<QString, QString> summaries = m_store.assistantResults().summaries();
        summaries.insert(key, m_text);
        m_store.assistantResults().setSummaries(std::move(summaries));
        emit changed();
        return;
    }
    // Inputs pass by value and the pointers are QPointers, so the coroutine may outlive this card.
    ask(QPointer<SummaryCardModel>(this), QPointer<MailStore>(&m_store), m_message, m_thread, m_summarize,
        m_stop.get_token());
}

bool SummaryCardModel::wanted(const std::stop_token &stop) const
{
    return !stop.stop_requested() && m_store.windowState().showSummaryFor() == m_message.id;
}

QCoro::Task<void> SummaryCardModel::ask(QPointer<SummaryCardModel> self, QPointer<MailStore> store,
                                        MessageSummary message, QList<MessageSummary> thread, Summarizer summarize,
                                        std::stop_token stop)
{
    QString summary;
    std::optional<QString> failure;
    try {
        summary = co_await summarize(thread, *store, stop);
    } catch (const AICancelled &) {
        // A cancelled request leaves the card as it was, without an error.
        co_return;
    } catch (const AIError &error) {
        failure = error.description();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The card, the store's wish for it and this load must all still stand.
    if (!self || !store || !self->wanted(stop))
        co_return;
    if (failure) {
        self->m_error = *failure;
        self->m_hasError = true;
        emit self->changed();
        co_return;
    }
    self->m_text = summary;
    self->m_hasText = true;
    QHash<QString, QString> summaries = store->assistantResults().summaries();
    summaries.insert(message.threadKey(), summary);
    store->assistantResults().setSummaries(std::move(summaries));
    // Only fresh answers are logged; cache hits and demo summaries are not.
    store->activityLog().log(ActivityItem::Kind::ai, u"Summed up “"_qs + message.subject + u"”"_qs,
                             messagesText(thread.size()));
    emit self->changed();
}
