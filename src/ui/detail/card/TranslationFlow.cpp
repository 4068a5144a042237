/*
 * Drives one message's translation between the store's cache and the page. start looks up the
 * cached entry for the target read from settings and, when it can, only switches what the page
 * shows or lays the cached pieces back on. Otherwise begin runs a fresh translation: on the device
 * when the target allows it, and by AI otherwise or when the device fails. After each await a
 * QPointer to the flow is checked, since the flow can be destroyed while a call is suspended.
 */
#include "TranslationFlow.h"

#include "AIError.h"
#include "MailStore.h"
#include "TranslateLanguages.h"
#include "TranslatedBody.h"
#include "TranslationPage.h"

#include <QPointer>

namespace {

constexpr double alreadyToastSeconds = 2;
constexpr double failureToastSeconds = 4;
const QString toastIcon = u"translate"_qs;
const QString chooseAI = u" Choose an AI in Settings → AI."_qs;

// Uses the AI error's own description when there is one, else the exception's what() read as
// UTF-8.
QString describe(const std::exception &error)
{
    if (const auto *ai = dynamic_cast<const AIError *>(&error))
        return ai->description();
    return QString::fromUtf8(error.what());
}

} // namespace

TranslationFlow::TranslationFlow(MailStore &store, TranslationPage &page, DeviceTranslate device, AITranslate ai,
                                 QObject *parent)
    : QObject(parent), m_store(store), m_page(page), m_device(std::move(device)), m_ai(std::move(ai))
{
}

QCoro::Task<void> TranslationFlow::pickLanguage(QString messageID, QString code)
{
    // The setting is saved first because start reads the target from settings rather than taking
    // it as an argument.
    m_store.changeSettings([&code](AppSettings &settings) { settings.translateTo = code; });
    co_await start(messageID, false);
}

QCoro::Task<void> TranslationFlow::start(QString messageID, bool toggle)
{
    // A message the store no longer holds is left alone.
    if (!m_store.messages().contains(messageID))
        co_return;
    const TranslateLanguage target = TranslateLanguages::language(m_store.settings().translateTo);
    QPointer<TranslationFlow> self(this);
    const QHash<QString, TranslatedBody> &translations = m_store.assistantResults().translations();
    const auto found = translations.constFind(messageID);
    // The entry is copied out of the cache, so cache writes during the awaits below leave it
    // unchanged.
    const std::optional<TranslatedBody> entry =
        found == translations.cend() ? std::nullopt : std::optional<TranslatedBody>(*found);
    if (entry && entry->language == target.code) {
        const bool shown = co_await m_page.hasTranslation(messageID);
        if (!self)
            co_return;
        if (shown) {
            // Only a toggle flips the view. With toggle true and showOriginal false this gives
            // true, which shows the untranslated text. Without toggle, or with showOriginal
            // already true, it gives false and the translation is shown.
            const bool original = toggle && !entry->showOriginal;
            setShowOriginal(messageID, original);
            m_page.setTranslated(messageID, original, target.name);
            co_return;
        }
        // The page was drawn again: the cached pieces fit it while their count is unchanged.
        const QStringList pieces = co_await m_page.collectTexts(messageID);
        if (!self)
            co_return;
        // An empty cached list or one of another length, say 4 pieces cached against 5 in the
        // page, is dropped and translated again.
        if (!entry->texts.isEmpty() && entry->texts.size() == pieces.size()) {
            co_await m_page.applyTranslation(messageID, entry->texts);
            if (!self)
                co_return;
            setShowOriginal(messageID, false);
            m_page.setTranslated(messageID, false, target.name);
            co_return;
        }
        removeEntry(messageID);
        co_await begin(messageID, target);
        co_return;
    }
    // A cached translation into another language: the page goes back to its untranslated text and
    // the old entry is dropped before the new target is translated.
    if (entry) {
        m_page.setTranslated(messageID, true, target.name);
        removeEntry(messageID);
    }
    co_await begin(messageID, target);
}

QCoro::Task<void> TranslationFlow::begin(QString messageID, TranslateLanguage target)
{
    const std::optional<QString> detected = detectedLanguage(messageID);
    // The body's detected language, absent when the body is not in the store, decides whether
    // translating is needed at all.
    if (TranslateLanguages::isAlready(detected, target)) {
        m_store.showToast(u"This mail is already in "_qs + target.name, toastIcon, std::nullopt, alreadyToastSeconds);
        co_return;
    }
    // A second request while the same translation runs (a press on the busy button, a page drawn again)
    // would ask the translator twice; the running one fills the page and the cache.
    if (m_running.value(messageID) == target.code)
        co_return;
    m_running.insert(messageID, target.code);
    QPointer<TranslationFlow> self(this);
    m_page.setTranslating(messageID, true);
    if (target.onMac) {
        // runOnDevice reads its message and target from these members, not from arguments.
        m_translatingID = messageID;
        m_translatingLang = target;
        co_await runOnDevice(detected);
    } else {
        co_await translateWithAI(messageID, target, std::nullopt);
    }
    // Only this run's marker is removed. If a run into another language has replaced it meanwhile,
    // that marker stays.
    if (self && m_running.value(messageID) == target.code)
        m_running.remove(messageID);
}

QCoro::Task<void> TranslationFlow::runOnDevice(std::optional<QString> source)
{
    // Without a message and target set by begin there is nothing to run.
    if (!m_translatingID || !m_translatingLang)
        co_return;
    const QString messageID = *m_translatingID;
    const TranslateLanguage target = *m_translatingLang;
    QPointer<TranslationFlow> self(this);
    const QStringList pieces = co_await piecesToTranslate(messageID);
    if (!self)
        co_return;
    // With no pieces, piecesToTranslate has already taken the button out of its busy state, so
    // only the device state is cleared.
    if (pieces.isEmpty()) {
        m_translatingID.reset();
        m_translatingLang.reset();
        co_return;
    }
    QList<DeviceTranslator::Request> requests;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        requests.append({pieces.at(i), QString::number(i)});
    QList<std::optional<QString>> result(pieces.size());
    QList<DeviceTranslator::Response> responses;
    std::optional<QString> failure;
    try {
        responses = co_await m_device(requests, source, target.code);
    } catch (const std::exception &error) {
        failure = describe(error);
    }
    if (!self)
        co_return;
    // A device failure falls back to the AI, which puts the failure text in its toast when the AI
    // is turned off.
    if (failure) {
        co_await translateWithAI(messageID, target, failure);
        if (self) {
            m_translatingID.reset();
            m_translatingLang.reset();
        }
        co_return;
    }
    // Answers come back by identifier, in any order; one without a usable identifier is dropped.
    for (const DeviceTranslator::Response &response : std::as_const(responses)) {
        if (!response.clientIdentifier)
            continue;
        bool number = false;
        const int at = response.clientIdentifier->toInt(&number);
        // An identifier such as "7" against 2 pieces, or one that is not a number, is ignored. Its
        // slot stays empty and the page keeps that piece untranslated.
        if (number && at >= 0 && at < result.size())
            result[at] = response.targetText;
    }
    co_await m_page.applyTranslation(messageID, result);
    if (!self)
        co_return;
    writeEntry(messageID, target, result);
    m_page.setTranslated(messageID, false, target.name);
    m_translatingID.reset();
    m_translatingLang.reset();
}

QCoro::Task<void> TranslationFlow::translateWithAI(QString messageID, TranslateLanguage target,
                                                   std::optional<QString> fallbackFrom)
{
    // With the AI turned off nothing is translated. The toast names the device failure when this
    // is a fallback, and otherwise says the target needs the AI.
    if (m_store.settings().aiProvider == AIProvider::off) {
        m_page.setTranslating(messageID, false);
        const QString reason = fallbackFrom ? u"This Mac can't translate this mail into "_qs + target.name + u" ("_qs
                                                  + *fallbackFrom + u")."_qs
                                            : target.name + u" is translated by AI."_qs;
        m_store.showToast(reason + chooseAI, toastIcon, std::nullopt, failureToastSeconds);
        co_return;
    }
    QPointer<TranslationFlow> self(this);
    const QStringList pieces = co_await piecesToTranslate(messageID);
    if (!self || pieces.isEmpty())
        co_return;
    TranslationPage *page = &m_page;
    // The progress callback holds the page pointer and a QPointer rather than this, and lays
    // partial results on the page only while the flow exists.
    auto progress = [self, page, messageID](const AITranslator::Result &sofar) {
        if (self)
            page->applyTranslation(messageID, sofar);
    };
    AITranslator::Result result;
    std::optional<QString> failure;
    try {
        result = co_await m_ai(pieces, target, m_store, progress);
    } catch (const std::exception &error) {
        failure = describe(error);
    }
    if (!self)
        co_return;
    if (failure) {
        // Pieces already put in by the progress go back to the untranslated text.
        m_page.setTranslated(messageID, true, target.name);
        m_page.setTranslating(messageID, false);
        m_store.showToast(u"Couldn't translate into "_qs + target.name + u": "_qs + *failure, toastIcon, std::nullopt,
                          failureToastSeconds);
        co_return;
    }
    // The final result replaces whatever the progress calls put in, and is then cached and shown
    // as the translation.
    co_await m_page.applyTranslation(messageID, result);
    if (!self)
        co_return;
    writeEntry(messageID, target, result);
    m_page.setTranslated(messageID, false, target.name);
}

QCoro::Task<QStringList> TranslationFlow::piecesToTranslate(QString messageID)
{
    QPointer<TranslationFlow> self(this);
    QStringList pieces = co_await m_page.collectTexts(messageID);
    // Only an empty list clears the busy state here; callers return on it without touching the
    // button again.
    if (self && pieces.isEmpty())
        m_page.setTranslating(messageID, false);
    co_return pieces;
}

std::optional<QString> TranslationFlow::detectedLanguage(const QString &messageID) const
{
    const auto body = m_store.bodies().constFind(messageID);
    if (body == m_store.bodies().cend())
        return std::nullopt;
    return body->language;
}

void TranslationFlow::writeEntry(const QString &messageID, const TranslateLanguage &target,
                                 QList<std::optional<QString>> texts)
{
    // The hash is copied, changed and handed back whole through setTranslations. The entry keeps
    // the target's code as its language, which start compares with the next target.
    QHash<QString, TranslatedBody> translations = m_store.assistantResults().translations();
    translations.insert(messageID, TranslatedBody{QString(), target.code, false, std::move(texts)});
    m_store.assistantResults().setTranslations(std::move(translations));
}

void TranslationFlow::setShowOriginal(const QString &messageID, bool original)
{
    // A message without a cached entry is left as it is; otherwise the whole hash goes back with
    // the flag changed.
    QHash<QString, TranslatedBody> translations = m_store.assistantResults().translations();
    const auto found = translations.find(messageID);
    if (found == translations.end())
        return;
    found->showOriginal = original;
    m_store.assistantResults().setTranslations(std::move(translations));
}

void TranslationFlow::removeEntry(const QString &messageID)
{
    QHash<QString, TranslatedBody> translations = m_store.assistantResults().translations();
    // The store is written only when an entry was actually removed.
    if (translations.remove(messageID))
        m_store.assistantResults().setTranslations(std::move(translations));
}
