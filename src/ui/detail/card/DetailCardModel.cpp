/*
 * Keeps the reading card's parts in step with the store. One handler on MailStore::changed sends
 * each property to the updates it affects, and each update builds, keeps or drops one optional
 * view: the summary card, the quick reply strip or the inline reply. The reader controller, its
 * translation page and the translation flow are members wired together in the constructor, and the
 * reader's translate callbacks go to the flow. Dropped views are deleted on a later event-loop
 * turn, except in the destructor, which deletes them at once.
 */
#include "DetailCardModel.h"

#include "AIService.h"
#include "CommandKeys.h"
#include "MailStore.h"
#include "SenderPhotos.h"

#include <QtQml/qqmlextensionplugin.h>

// The reading card's views draw the quick reply's: wherever the card is linked, so is its module.
Q_IMPORT_QML_PLUGIN(Wren_ReplyPlugin)

namespace {

// QML may still read a closed card or a replaced strip during this turn of the event loop. Each is the
// card model's child: one still waiting goes with the card model, not after the store it reads.
template <class View>
void later(View *view)
{
    if (view)
        view->deleteLater();
}

QCoro::Task<AITranslator::Result> translateWithModel(QStringList texts, TranslateLanguage language, MailStore &store,
                                                     std::function<void(const AITranslator::Result &)> progress)
{
    AITranslator::Result result = co_await AITranslator::translate(std::move(texts), std::move(language), store,
                                                                   std::move(progress));
    co_return result;
}

// Keeps `view` while it is wanted and still `current`, else drops it and makes a new one when it is
// wanted; true when the view changed.
template <class View, class Current, class Make>
bool replace(std::unique_ptr<View, void (*)(View *)> &view, bool wanted, Current current, Make make)
{
    // There is nothing to do when the view is wanted and exists for the current message, or when
    // it is unwanted and there is none. `current` is called only when the view exists, so it may
    // dereference it. Example: a summary is open for message a and focus moves to b, so wanted is
    // false, the view is dropped and true is returned.
    if (wanted ? view && current() : !view)
        return false;
    view.reset();
    if (wanted)
        view = {make(), &later<View>};
    return true;
}

} // namespace

// Delegates to the full constructor with the AI service, the device translator and the system
// clock; the other constructor lets a caller pass each of these in.
DetailCardModel::DetailCardModel(MailStore &store, QObject *parent)
    : DetailCardModel(store, &AIService::summarize, &DeviceTranslator::translations, &translateWithModel,
                      StoreClock::system(), &AIService::suggestReplies, parent)
{
}

DetailCardModel::DetailCardModel(MailStore &store, SummaryCardModel::Summarizer summarize,
                                 TranslationFlow::DeviceTranslate device, TranslationFlow::AITranslate ai,
                                 std::shared_ptr<StoreClock> clock, QuickReplyAreaController::Suggester suggest,
                                 QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_summarize(std::move(summarize))
    , m_translation(store, m_page, std::move(device), std::move(ai))
    , m_reminder(store, std::move(clock))
    , m_toolbar(store, m_reminder)
    , m_suggest(std::move(suggest))
{
    // Each reader request starts the flow for that message, with true from onTranslate and false
    // from onShowTranslation.
    m_reader.onTranslate = [this](const QString &messageID) { m_translation.start(messageID, true); };
    m_reader.onShowTranslation = [this](const QString &messageID) { m_translation.start(messageID, false); };
    m_reader.onPickLanguage = [this](const QString &messageID, const QString &code) {
        m_translation.pickLanguage(messageID, code);
    };
    // Seeds the last shown message, so shownID has a value from the start when something is
    // already focused.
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
        if (property == P::focusedID || property == P::messages || property == P::inlineReply
            || property == P::folders)
            updateReplyArea();
        if (property == P::focusedID || property == P::messages || property == P::inlineReply
            || property == P::folders)
            updateInlineReply();
    });
    // The handler sees only later changes; these calls build the views that the present state
    // already wants.
    updateSummary();
    updateReplyArea();
    updateInlineReply();
}

DetailCardModel::~DetailCardModel()
{
    // release() detaches each view from its later() deleter, so the view is deleted here at once,
    // while the store and the members it was built with still exist, rather than queued for a
    // later turn.
    delete m_summary.release();
    delete m_replyArea.release();
    delete m_inlineReply.release();
}

void DetailCardModel::focusChanged()
{
    if (const MessageSummary *message = m_store.focused())
        m_lastShown = *message;
    emit changed();
}

void DetailCardModel::updateSummary()
{
    const MessageSummary *message = m_store.focused();
    const bool wanted = message && m_store.windowState().showSummaryFor() == message->id;
    if (replace(m_summary, wanted, [&] { return m_summary->messageID() == message->id; },
                [&] { return new SummaryCardModel(m_store, *message, m_summarize, this); }))
        emit summaryChanged();
}

void DetailCardModel::updateReplyArea()
{
    const MessageSummary *message = m_store.focused();
    const bool wanted = message && !m_store.drafter().isDraft(*message) && !m_store.inlineReply();
    if (replace(m_replyArea, wanted, [&] { return m_replyArea->messageID() == message->id; },
                [&] { return new QuickReplyAreaController(m_store, *message, m_suggest, this); }))
        emit replyAreaChanged();
}

void DetailCardModel::updateInlineReply()
{
    const MessageSummary *message = m_store.focused();
    const bool wanted = inlineReplyOpen();
    const QString thread = wanted ? message->threadKey() : QString();
    // The inline reply is kept only while it is wanted for the same conversation; a different
    // thread key, or a close, replaces it. `message` is non-null whenever wanted is true, because
    // inlineReplyOpen() requires a focused message.
    if (wanted && m_inlineReply && m_inlineThread == thread)
        return;
    if (!wanted && !m_inlineReply)
        return;
    // Sent before reset(), so handlers still see the old controller, as the signal promises.
    if (m_inlineReply)
        emit inlineReplyLeaving();
    m_inlineReply.reset();
    m_inlineThread = thread;
    if (wanted)
        m_inlineReply = {new InlineReplyController(m_store, *message, InlineReplyController::Assistant::service(), this),
                         &later<InlineReplyController>};
    emit inlineReplyChanged();
}

bool DetailCardModel::focused() const { return m_store.focused() != nullptr; }

QString DetailCardModel::shownID() const { return m_lastShown ? m_lastShown->id : QString(); }

bool DetailCardModel::draft() const
{
    const MessageSummary *message = m_store.focused();
    return message && m_store.drafter().isDraft(*message);
}

bool DetailCardModel::replyFoot() const { return focused() && !m_store.inlineReply(); }

bool DetailCardModel::inlineReplyOpen() const { return focused() && !draft() && m_store.inlineReply().has_value(); }

QString DetailCardModel::emptyTitle() const
{
    return m_store.mailLists().listEmpty() ? u"No mail"_qs : u"No message selected"_qs;
}

QString DetailCardModel::emptyHint() const
{
    return CommandKeys::text(u"⌘K searches every account. ⌘N writes a new message."_qs);
}

// QColor::fromRgb(QRgb) ignores the alpha byte, so an accent stored as 0xRRGGBB comes out opaque.
QColor DetailCardModel::highlightColor() const { return QColor::fromRgb(QRgb(m_store.settings().accentHex)); }

void DetailCardModel::editDraft()
{
    if (const MessageSummary *message = m_store.focused())
        m_store.drafter().editDraft(message->id);
}
