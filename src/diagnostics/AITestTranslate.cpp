/*
 * Translates a fixed five-line order confirmation into each target language in turn. It then
 * checks that the result keeps its facts: every line present, at least three lines changed, the
 * order number kept in line two and the total in line three. Each language is timed from its own
 * start. A failed check or an exception gives one failed line for that language only.
 */
#include "AITest.h"

#include "AITranslator.h"
#include "TranslateLanguages.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

const QStringList orderConfirmation{
    u"Hi Noor,"_qs,
    u"Your order #4821 has shipped and will arrive on Friday, 12 December."_qs,
    u"The total was $27.40, paid with your Visa card."_qs,
    u"Track it at shop.example/track."_qs,
    u"Thanks, the Vudadevad team"_qs,
};
// Hinglish and Urdu first among the targets the platform's translator lacks: the model is their only route.
const QStringList targetCodes{u"hinglish"_qs, u"hi"_qs, u"es"_qs, u"tr"_qs, u"ar"_qs, u"zh-Hans"_qs, u"ur"_qs};
// Of the five lines, at least this many must change for the text to count as translated.
constexpr int minimumChangedLines = 3;

} // namespace

namespace AITest {

bool translationKeepsFacts(const AITranslator::Result &result, const QStringList &source)
{
    int changed = 0;
    bool allPresent = true;
    for (qsizetype i = 0; i < source.size(); ++i) {
        // A missing line clears allPresent but is not counted as changed.
        const std::optional<QString> entry = result.value(i);
        allPresent = allPresent && entry.has_value();
        if (entry && *entry != source.at(i))
            ++changed;
    }
    // Indexes 1 and 2 are the shipping and total lines. A translation that writes "27,40" instead
    // of "27.40" fails.
    const QString second = result.value(1).value_or(QString());
    const QString third = result.value(2).value_or(QString());
    return allPresent && changed >= minimumChangedLines && second.contains(u"4821") && third.contains(u"27.40");
}

QString translationDetail(const AITranslator::Result &result)
{
    QStringList lines;
    // Missing lines show as a dash, so the detail keeps one line per source line.
    for (const std::optional<QString> &entry : result)
        lines << entry.value_or(u"—"_qs);
    return lines.join(u'\n');
}

QCoro::Task<> translation(MailStore &store)
{
    for (const QString &code : targetCodes) {
        const TranslateLanguage language = TranslateLanguages::language(code);
        const Clock::time_point start = Clock::now();
        try {
            const AITranslator::Result result
                = co_await AITranslator::translate(orderConfirmation, language, store, [](const AITranslator::Result &) {});
            check(timed(u"Translate into "_qs + language.name + u" ("_qs, Clock::now() - start),
                  translationKeepsFacts(result, orderConfirmation), translationDetail(result));
        } catch (...) {
            check(u"Translate into "_qs + language.name, false, currentError());
        }
    }
}

} // namespace AITest
