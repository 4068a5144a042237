#include "DetailCardModel.h"

#include "AIService.h"
#include "CommandKeys.h"
#include "MailStore.h"
#include "SenderPhotos.h"

namespace {

// QML may still read a closed card during this turn of the event loop.
void later(SummaryCardModel *card)
{
    if (card)
        card->deleteLater();
}

QCoro::Task<AITranslator::Result> translateWithModel(QStringList texts, TranslateLanguage language, MailStore &store,
                                                     std::function<void(const AITranslator::Result &)> progress)
{
    AITranslator::Result result = co_await AITranslator::translate(std::move(texts), std::move(language), store,
                                                                   std::move(progress));
    co_return result;
}

} // namespace

DetailCardModel::DetailCardModel(MailStore &store, QObject *parent)
    : DetailCardModel(store, &AIService::summarize, &DeviceTranslator::translations, &translateWithModel,
                      StoreClock::system(), parent)
{
}

DetailCardModel::DetailCardModel(MailStore &store, SummaryCardModel::Summarizer summarize,
                                 TranslationFlow::DeviceTranslate device, TranslationFlow::AITranslate ai,
                                 std::shared_ptr<StoreClock> clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_summarize(std::move(summarize))
    , m_translation(store, m_page, std::move(device), std::move(ai))
    , m_reminder(store, std::move(clock))
    , m_toolbar(store, m_reminder)
{
    m_reader.onTranslate = [this](const QString &messageID) { m_translation.start(messageID, true); };
    m_reader.onShowTranslation = [this](const QString &messageID) { m_translation.start(messageID, false); };
    m_reader.onPickLanguage = [this](const QString &messageID, const QString &code) {
        m_translation.pickLanguage(messageID, code);
    };
    if (const MessageSummary *message = m_store.focused())
        m_lastShown = *message;
    // New sender pictures reach the open page without building it again.
    connect(&SenderPhotos::shared(), &SenderPhotos::revisionChanged, this, [this] {
        if (m_reader.refreshAvatars)
            m_reader.refreshAvatars();
    });
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        using P = MailStore::Property;
        if (property == P::focusedID || property == P::messages)
            focusChanged();
        if (property == P::focusedID || property == P::messages || property == P::showSummaryFor)
            updateSummary();
        if (property == P::inlineReply || property == P::folders || property == P::settings
            || MailStore::watchInputs().contains(property))
            emit changed();
    });
    updateSummary();
}

DetailCardModel::~DetailCardModel() { delete m_summary.release(); }

void DetailCardModel::focusChanged()
{
    if (const MessageSummary *message = m_store.focused())
        m_lastShown = *message;
    emit changed();
}

void DetailCardModel::updateSummary()
{
    const MessageSummary *message = m_store.focused();
    const bool wanted = message && m_store.showSummaryFor() == message->id;
    if (wanted && m_summary && m_summary->messageID() == message->id)
        return;
    if (!wanted && !m_summary)
        return;
    m_summary.reset();
    if (wanted)
        m_summary = {new SummaryCardModel(m_store, *message, m_summarize), &later};
    emit summaryChanged();
}

bool DetailCardModel::focused() const { return m_store.focused() != nullptr; }

QString DetailCardModel::shownID() const { return m_lastShown ? m_lastShown->id : QString(); }

bool DetailCardModel::draft() const
{
    const MessageSummary *message = m_store.focused();
    return message && m_store.isDraft(*message);
}

bool DetailCardModel::replyFoot() const { return focused() && !m_store.inlineReply(); }

bool DetailCardModel::inlineReplyOpen() const { return focused() && !draft() && m_store.inlineReply().has_value(); }

QString DetailCardModel::emptyTitle() const
{
    return m_store.listItems().isEmpty() ? u"No mail"_qs : u"No message selected"_qs;
}

QString DetailCardModel::emptyHint() const
{
    return CommandKeys::text(u"⌘K searches every account. ⌘N writes a new message."_qs);
}

QColor DetailCardModel::highlightColor() const { return QColor::fromRgb(QRgb(m_store.settings().accentHex)); }

void DetailCardModel::editDraft()
{
    if (const MessageSummary *message = m_store.focused())
        m_store.editDraft(message->id);
}
