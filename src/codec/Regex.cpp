/*
 * Wraps ICU regular expressions for Qt strings. The constructor compiles the pattern once, and
 * every query builds a matcher of its own over an ICU alias of the caller's text, so the compiled
 * pattern is only ever read. A pattern that fails to compile is logged and left null. Every query
 * then answers with no match, false, or the text unchanged. currentMatch turns the matcher's state
 * into the spans and copied texts of a Regex::Match.
 */
#include "Regex.h"

#include "IcuString.h"

#include <QLoggingCategory>
#include <unicode/regex.h>

Q_LOGGING_CATEGORY(lcRegex, "wrenfield.regex")

namespace {

// Each Regex flag maps to one ICU bit. For example, CaseInsensitive | Multiline (5) gives
// UREGEX_CASE_INSENSITIVE | UREGEX_MULTILINE.
uint32_t icuFlags(int flags)
{
    uint32_t result = 0;
    if (flags & Regex::CaseInsensitive)
        result |= UREGEX_CASE_INSENSITIVE;
    if (flags & Regex::DotMatchesAll)
        result |= UREGEX_DOTALL;
    if (flags & Regex::Multiline)
        result |= UREGEX_MULTILINE;
    return result;
}

Regex::Match currentMatch(icu::RegexMatcher &matcher, QStringView text)
{
    Regex::Match match;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t groups = matcher.groupCount();
    match.spans.reserve(groups + 1);
    match.texts.reserve(groups + 1);
    // Group 0 is the whole match, so the loop runs to groupCount() inclusive and fills groups + 1
    // entries.
    for (int32_t g = 0; g <= groups; ++g) {
        const int32_t start = matcher.start(g, status);
        const int32_t end = matcher.end(g, status);
        // A group that took no part reports start -1. It gets the span {-1, 0} that Match::start
        // also returns for a missing group, and status is reset so later groups are still read.
        if (U_FAILURE(status) || start < 0) {
            status = U_ZERO_ERROR;
            match.spans.append({-1, 0});
            match.texts.append(QString());
            continue;
        }
        match.spans.append({start, end - start});
        match.texts.append(text.sliced(start, end - start).toString());
    }
    return match;
}

} // namespace

Regex::Regex(const QString &pattern, int flags)
    : m_source(pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    m_pattern.reset(icu::RegexPattern::compile(IcuString::alias(pattern), icuFlags(flags), parseError, status));
    if (U_FAILURE(status)) {
        qCWarning(lcRegex, "Wrenfield: regular expression did not compile (%s): %s", u_errorName(status),
                  qPrintable(pattern));
        // This keeps m_pattern null after any failure, which is what isValid() tests.
        m_pattern.reset();
    }
}

Regex::~Regex() = default;
Regex::Regex(Regex &&) noexcept = default;
Regex &Regex::operator=(Regex &&) noexcept = default;

std::optional<Regex::Match> Regex::match(QStringView text, qsizetype from) const
{
    // A start outside 0..text.size() gives nothing without asking ICU.
    if (!m_pattern || from < 0 || from > text.size())
        return std::nullopt;
    // The alias must outlive the matcher; the matcher is declared after it and so is destroyed
    // first.
    const icu::UnicodeString input = IcuString::alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher->find(int64_t(from), status) || U_FAILURE(status))
        return std::nullopt;
    return currentMatch(*matcher, text);
}

QList<Regex::Match> Regex::matchAll(QStringView text) const
{
    QList<Match> result;
    if (!m_pattern)
        return result;
    const icu::UnicodeString input = IcuString::alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    if (U_FAILURE(status))
        return result;
    // Each find() resumes after the previous match; the loop stops at the first miss or error.
    while (matcher->find(status) && U_SUCCESS(status))
        result.append(currentMatch(*matcher, text));
    return result;
}

bool Regex::contains(QStringView text) const
{
    if (!m_pattern)
        return false;
    const icu::UnicodeString input = IcuString::alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    return U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status);
}

bool Regex::matchesWhole(QStringView text) const
{
    if (!m_pattern)
        return false;
    const icu::UnicodeString input = IcuString::alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    // matches() succeeds only when the match covers the whole input, unlike find() in contains().
    return U_SUCCESS(status) && matcher->matches(status) && U_SUCCESS(status);
}

QString Regex::replaceAll(QStringView text, const QString &replacement) const
{
    if (!m_pattern)
        return text.toString();
    const icu::UnicodeString input = IcuString::alias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(input, status));
    if (U_FAILURE(status))
        return text.toString();
    const icu::UnicodeString result = matcher->replaceAll(IcuString::alias(replacement), status);
    // On any ICU error the text comes back unchanged.
    return U_FAILURE(status) ? text.toString() : IcuString::toQString(result);
}
