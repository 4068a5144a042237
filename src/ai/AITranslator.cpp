/*
 * Translates a list of texts in budgeted batches. Each text is masked first, so links, addresses,
 * amounts and codes travel as "{k}" placeholders. Masked texts are grouped by grapheme count, and
 * each group goes out as one request of numbered lines. The numbered lines of the answer are
 * parsed back by position, then unmasked into the matching result slots. A failed request is
 * remembered while later groups continue, and its error is thrown only if no line anywhere was
 * translated.
 */
#include "AITranslator.h"

#include "AICancelled.h"
#include "AIError.h"
#include "AIPrompts.h"
#include "AIService.h"
#include "Graphemes.h"
#include "MailStore.h"
#include "Regex.h"
#include "UnicodeText.h"

#include <exception>

namespace {

// Links, addresses, bare domains, amounts, "#" numbers and codes, tried in this order at each position.
const Regex &protectedText()
{
    static const Regex pattern(QStringList{
        uR"re(https?://[^\s<>"']*[^\s<>"'.,;:!?)])re"_qs,
        uR"re([\w.+-]+@[\w-]+(?:\.[\w-]+)+)re"_qs,
        uR"re(\b(?:[a-z0-9-]+\.)+(?:com|net|org|io|co|in|sh|dev|app|ai|me|uk|de|fr|es|example|email|so|us|tr|cn|jp|ru|pk|bd|id|ae|sa)\b(?:/(?:[^\s<>"']*[^\s<>"'.,;:!?)])?)?)re"_qs,
        uR"re((?:[$€£₹¥]|US\$|Rs\.?)\s?\d[\d,]*(?:\.\d+)?)re"_qs,
        uR"re(#\d+)re"_qs,
        uR"re(\b(?=[A-Z0-9-]*\d)[A-Z0-9]{2,}(?:-[A-Z0-9]+)+\b)re"_qs,
    }.join(u'|'), Regex::CaseInsensitive);
    return pattern;
}

} // namespace

std::pair<QString, QStringList> AITranslator::mask(const QString &text)
{
    // If the pattern failed to compile, the text is sent as it is, with no pieces, and unmask
    // changes nothing.
    if (!protectedText().isValid())
        return {text, {}};
    QString masked;
    QStringList pieces;
    qsizetype copied = 0;
    for (const Regex::Match &match : protectedText().matchAll(text)) {
        masked += QStringView(text).mid(copied, match.start() - copied);
        pieces << match.captured();
        masked += u'{' + QString::number(pieces.size()) + u'}';
        copied = match.end();
    }
    masked += QStringView(text).mid(copied);
    return {masked, pieces};
}

QString AITranslator::unmask(QString text, const QStringList &pieces)
{
    // Highest first, so that "{1}" cannot clobber the start of "{10}".
    for (qsizetype k = pieces.size(); k >= 1; --k)
        text.replace(u'{' + QString::number(k) + u'}', pieces[k - 1]);
    return text;
}

QList<QList<int>> AITranslator::chunks(const QStringList &texts, qsizetype budget)
{
    QList<QList<int>> groups;
    QList<int> group;
    qsizetype size = 0;
    for (int i = 0; i < texts.size(); ++i) {
        // Lengths are capped at the budget, so a longer text fills a group alone. A group closes
        // before the text that would overflow it: with budget 10 and lengths 4, 5, 12, 3, the
        // groups are [0, 1], [2], [3]. No texts give no groups.
        const qsizetype length = std::min(Graphemes::count(texts[i]), budget);
        if (!group.isEmpty() && size + length > budget) {
            groups << group;
            group.clear();
            size = 0;
        }
        group << i;
        size += length;
    }
    if (!group.isEmpty())
        groups << group;
    return groups;
}

QString AITranslator::prompt(const QStringList &texts, const QList<int> &indexes)
{
    QStringList lines;
    for (int i = 0; i < indexes.size(); ++i) {
        QString text = texts[indexes[i]];
        // Line breaks become spaces so each text is exactly one numbered line, which parse relies
        // on; numbers count from 1 within the group.
        lines << u'[' + QString::number(i + 1) + u"] "_qs + UnicodeText::trimmedSpaces(text.replace(u'\n', u' '));
    }
    return lines.join(u'\n');
}

AITranslator::Result AITranslator::parse(const QString &answer, int count)
{
    static const Regex numbered(uR"re(^\s*\[(\d+)\]\s?(.*)$)re"_qs);
    Result entries(count);
    // Line by line: "\s" would otherwise carry a match across a line break.
    for (const QString &line : answer.split(u'\n')) {
        const std::optional<Regex::Match> match = numbered.match(line);
        if (!match)
            continue;
        bool ok = false;
        const int number = match->captured(1).toInt(&ok);
        const QString text = UnicodeText::trimmedSpaces(match->captured(2));
        // Skips unreadable numbers, numbers outside 1..count, empty text, and any repeat of a
        // number already filled.
        if (!ok || number < 1 || number > count || text.isEmpty() || entries[number - 1])
            continue;
        entries[number - 1] = text;
    }
    return entries;
}

QCoro::Task<AITranslator::Result> AITranslator::translate(QStringList texts, TranslateLanguage language, MailStore &store,
                                                          std::function<void(const Result &)> progress,
                                                          std::stop_token stop)
{
    // Every slot starts empty and stays empty unless its line comes back.
    Result result(texts.size());
    QStringList masked;
    QList<QStringList> pieces;
    for (const QString &text : texts) {
        auto [maskedText, protectedPieces] = mask(text);
        masked << maskedText;
        pieces << protectedPieces;
    }
    const QList<QList<int>> groups
        = chunks(masked, AIService::onDevice(store.settings()) ? appleBudget : budget);
    if (groups.isEmpty())
        throw AIError::empty();
    std::exception_ptr failure;
    bool translated = false;
    for (const QList<int> &group : groups) {
        if (stop.stop_requested())
            throw AICancelled();
        // The system prompt is told how many lines the group holds.
        const QString system = AIPrompts::translationSystem(language.code, language.name, int(group.size()));
        QString answer;
        try {
            answer = co_await AIService::complete(system, prompt(masked, group), store, false, stop);
        } catch (const AIError &) {
            failure = std::current_exception();
            continue;
        }
        const Result lines = parse(answer, int(group.size()));
        for (int i = 0; i < group.size(); ++i) {
            // A line the answer left out keeps its slot empty.
            if (!lines[i])
                continue;
            result[group[i]] = unmask(*lines[i], pieces[group[i]]);
            translated = true;
        }
        // Progress runs after each answered request, even one that filled nothing, but not after a
        // failed one.
        if (progress)
            progress(result);
    }
    // One translated line anywhere is enough to return the result, even if other requests failed.
    if (translated)
        co_return result;
    if (failure)
        std::rethrow_exception(failure);
    throw AIError::empty();
}
