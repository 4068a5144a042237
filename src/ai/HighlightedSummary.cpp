/*
 * Finds the ranges of an AI summary to colour. names collects the display names of the senders and
 * recipients of the given messages, leaving out the user's own addresses, and adds first names
 * long enough to be distinctive; longer names come first. spans runs the fixed fact patterns and
 * then one literal pattern per name over the text, keeps the longest matches that do not overlap,
 * and returns them in reading order. color cycles a four-colour palette over the spans in that
 * order.
 */
#include "HighlightedSummary.h"

#include "AIMaterial.h"
#include "Graphemes.h"
#include "MailStore.h"
#include "Regex.h"
#include "UnicodeText.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Day-first dates, month-first dates, weekdays, relative days, times of day, money amounts.
const std::vector<Regex> &patterns()
{
    // Built once on first use; every pattern matches case-insensitively.
    static const std::vector<Regex> list = [] {
        std::vector<Regex> built;
        for (const QString &pattern : {
                 uR"re(\b\d{1,2}(?:st|nd|rd|th)?\s+(?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)\.?(?:,?\s+\d{4})?\b)re"_qs,
                 uR"re(\b(?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)\.?\s+\d{1,2}(?:st|nd|rd|th)?(?:,?\s+\d{4})?\b)re"_qs,
                 uR"re(\b(?:mon|tues|wednes|thurs|fri|satur|sun)day\b(?:,?\s+\d{1,2}(?:st|nd|rd|th)?)?)re"_qs,
                 uR"re(\b(?:today|tomorrow|tonight|next week|this week|end of (?:the )?(?:day|week|month))\b)re"_qs,
                 uR"re(\b\d{1,2}(?::\d{2})?\s?(?:am|pm)\b|\b\d{1,2}:\d{2}\b)re"_qs,
                 uR"re((?:[$€£₹]\s?\d[\d,]*(?:\.\d+)?|\b\d[\d,]*(?:\.\d+)?\s?(?:usd|eur|gbp|inr|rs\.?)\b))re"_qs,
             })
            built.emplace_back(pattern, Regex::CaseInsensitive);
        return built;
    }();
    return list;
}

// A first name shorter than this ("Al", "Jo") would colour too many ordinary words.
constexpr qsizetype shortestFirstName = 3;

// Escapes every ASCII character that is not a letter, digit or space, so punctuation in a name
// such as a period or a bracket is matched literally; non-ASCII characters pass through unchanged.
QString literal(const QString &name)
{
    QString escaped;
    for (const QChar c : name) {
        if (c.unicode() < 128 && !c.isLetterOrNumber() && c != u' ')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

QStringList HighlightedSummary::names(const QList<MessageSummary> &messages, const MailStore &store)
{
    QSet<QString> found;
    for (const MessageSummary &message : messages) {
        // The sender first, then every To and Cc address; a nameless address adds nothing.
        QList<MailAddress> addresses{message.from};
        addresses += message.to;
        addresses += message.cc;
        for (const MailAddress &address : addresses) {
            if (address.name.isEmpty() || AIMaterial::isMine(address, store))
                continue;
            const QString name = UnicodeText::trimmedSpaces(address.name);
            // A display name holding '@' is an address shown as a name and is skipped.
            if (name.contains(u'@'))
                continue;
            found.insert(name);
            // The first space-separated word: a name like "Ann Lee" adds "Ann" as well as the full
            // name, since "Ann" has three graphemes.
            const QString first = name.split(u' ', Qt::SkipEmptyParts).value(0);
            if (Graphemes::count(first) >= shortestFirstName)
                found.insert(first);
        }
    }
    QStringList list(found.cbegin(), found.cend());
    // Longest first; equal lengths in string order so the same conversation always gives the same list.
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        const qsizetype left = Graphemes::count(a);
        const qsizetype right = Graphemes::count(b);
        return left != right ? left > right : a < b;
    });
    return list;
}

QList<HighlightedSummary::Span> HighlightedSummary::spans(const QString &text, const QStringList &names)
{
    QList<Span> candidates;
    for (const Regex &pattern : patterns()) {
        for (const Regex::Match &match : pattern.matchAll(text))
            candidates.append({match.start(), match.length()});
    }
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        // Name patterns are built without the case-insensitive flag that the fact patterns use.
        const Regex pattern(u"\\b"_qs + literal(name) + u"\\b"_qs);
        for (const Regex::Match &match : pattern.matchAll(text))
            candidates.append({match.start(), match.length()});
    }
    // Longest first; stable_sort keeps the insertion order among equal lengths, which is how the
    // earlier source wins a tie.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Span &a, const Span &b) { return a.second > b.second; });
    QList<Span> kept;
    // Greedy: a candidate is kept only if it overlaps nothing already kept. In "June 5 lunch" the
    // date span (0, 6) is kept and a participant name "June" at (0, 4) is dropped.
    for (const Span &candidate : candidates) {
        const bool overlaps = std::any_of(kept.cbegin(), kept.cend(), [&](const Span &span) {
            return candidate.first < span.first + span.second && span.first < candidate.first + candidate.second;
        });
        // A zero-length match would colour nothing, so it is never kept.
        if (candidate.second > 0 && !overlaps)
            kept.append(candidate);
    }
    // Back to reading order, so index i given to color follows the spans left to right.
    std::stable_sort(kept.begin(), kept.end(), [](const Span &a, const Span &b) { return a.first < b.first; });
    return kept;
}

std::uint32_t HighlightedSummary::color(qsizetype index)
{
    static constexpr std::uint32_t colors[] = {0x4F7CF7, 0xD946A8, 0xF0802A, 0x8B5CF6};
    // Index 5 gives the second colour, since 5 % 4 is 1.
    return colors[index % 4];
}
