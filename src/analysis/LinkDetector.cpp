#include "LinkDetector.h"

#include <unicode/uchar.h>

#include <optional>

// One pass, no backtracking: every scan below stops at the first character its run cannot hold, and a run that
// fails is never scanned again from a later start, so hostile text (megabytes of "www." or "@") stays linear.

namespace {

bool isWord(QChar c)
{
    return c.isLetterOrNumber();
}

// Characters a URL may hold in running text: white space, controls, angle brackets and quotes end it.
bool isUrlChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x21 || u == 0x7F || (u >= 0x80 && u <= 0x9F))
        return false;
    if (u == u'<' || u == u'>' || u == u'"' || u == u'`')
        return false;
    return !u_isUWhiteSpace(u);
}

bool isDomainChar(QChar c)
{
    return isWord(c) || c == u'-' || c == u'.';
}

bool isLocalChar(QChar c)
{
    static constexpr QStringView extra = u".!#$%&*+=?^_~-";
    return isWord(c) || extra.contains(c);
}

bool startsWithAt(QStringView text, qsizetype at, QStringView prefix)
{
    return text.mid(at, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// End of the domain that starts at `from`: labels of letters, digits and hyphens joined by dots, at least two
// labels, the last one of two or more characters holding a letter. -1 when there is none. A final dot is left
// out (it ends the sentence).
qsizetype domainEnd(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && isDomainChar(text[end]))
        ++end;
    while (end > from && (text[end - 1] == u'.' || text[end - 1] == u'-'))
        --end;
    const QStringView domain = text.mid(from, end - from);
    if (domain.isEmpty() || domain.front() == u'.' || domain.front() == u'-' || domain.contains(u".."))
        return -1;
    const qsizetype lastDot = domain.lastIndexOf(u'.');
    if (lastDot < 0)
        return -1;
    const QStringView top = domain.mid(lastDot + 1);
    bool hasLetter = false;
    for (QChar c : top)
        hasLetter = hasLetter || c.isLetter();
    if (top.size() < 2 || !hasLetter)
        return -1;
    return end;
}

// Drops sentence punctuation and closing brackets that the URL did not open. The bracket counts are taken once
// and kept up to date, so a long run of ")" costs one pass.
qsizetype trimUrlEnd(QStringView text, qsizetype start, qsizetype end)
{
    static constexpr QStringView trailing = u".,;:!?'*";
    static constexpr QStringView opens = u"([{";
    static constexpr QStringView closes = u")]}";
    qsizetype balance[3] = {0, 0, 0}; // closes minus opens, per bracket kind
    for (qsizetype k = start; k < end; ++k) {
        if (const qsizetype o = opens.indexOf(text[k]); o >= 0)
            --balance[o];
        else if (const qsizetype c = closes.indexOf(text[k]); c >= 0)
            ++balance[c];
    }
    while (end > start) {
        const QChar last = text[end - 1];
        const qsizetype kind = closes.indexOf(last);
        if (trailing.contains(last) || (kind >= 0 && balance[kind] > 0)) {
            if (kind >= 0)
                --balance[kind];
            --end;
            continue;
        }
        break;
    }
    return end;
}

qsizetype urlRunEnd(QStringView text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && isUrlChar(text[end]))
        ++end;
    return end;
}

LinkDetector::Link makeLink(QStringView text, qsizetype start, qsizetype end, const QString &scheme,
                            qsizetype schemeLength)
{
    return {start, end - start, scheme + text.mid(start + schemeLength, end - start - schemeLength).toString()};
}

// "http://", "https://" at `i`; the host must begin right after the slashes.
std::optional<LinkDetector::Link> webLink(QStringView text, qsizetype i)
{
    for (QStringView scheme : {QStringView(u"https://"), QStringView(u"http://")}) {
        if (!startsWithAt(text, i, scheme))
            continue;
        const qsizetype host = i + scheme.size();
        // Checked before the run is scanned: a failed scheme must cost nothing, or "http://." repeated would
        // have its run scanned once per scheme.
        if (host >= text.size() || !(isWord(text[host]) || text[host] == u'['))
            return std::nullopt;
        const qsizetype end = trimUrlEnd(text, i, urlRunEnd(text, host));
        if (end <= host)
            return std::nullopt;
        return makeLink(text, i, end, scheme.toString(), scheme.size());
    }
    return std::nullopt;
}

// "www." and a domain, with an optional port, path, query or fragment; the target gets https.
std::optional<LinkDetector::Link> wwwLink(QStringView text, qsizetype i)
{
    if (!startsWithAt(text, i, u"www."))
        return std::nullopt;
    qsizetype end = domainEnd(text, i + 4);
    if (end < 0)
        return std::nullopt;
    if (end < text.size() && QStringView(u"/:?#").contains(text[end]))
        end = trimUrlEnd(text, i, urlRunEnd(text, end));
    return LinkDetector::Link{i, end - i, u"https://"_qs + text.mid(i, end - i).toString()};
}

// local@domain with the "@" at `at`; the local part starts no earlier than `floor`.
std::optional<std::pair<qsizetype, qsizetype>> mailAddress(QStringView text, qsizetype at, qsizetype floor)
{
    qsizetype start = at;
    while (start > floor && isLocalChar(text[start - 1]))
        --start;
    while (start < at && text[start] == u'.')
        ++start;
    if (start == at || text[at - 1] == u'.')
        return std::nullopt;
    const qsizetype end = domainEnd(text, at + 1);
    if (end < 0)
        return std::nullopt;
    return std::pair{start, end};
}

// "mailto:" and an address, with an optional "?" query.
std::optional<LinkDetector::Link> mailtoLink(QStringView text, qsizetype i)
{
    static constexpr QStringView scheme = u"mailto:";
    if (!startsWithAt(text, i, scheme))
        return std::nullopt;
    const qsizetype local = i + scheme.size();
    qsizetype at = local;
    while (at < text.size() && isLocalChar(text[at]))
        ++at;
    if (at >= text.size() || text[at] != u'@')
        return std::nullopt;
    const auto address = mailAddress(text, at, local);
    if (!address || address->first != local)
        return std::nullopt;
    qsizetype end = address->second;
    if (end < text.size() && text[end] == u'?')
        end = trimUrlEnd(text, i, urlRunEnd(text, end));
    return makeLink(text, i, end, scheme.toString(), scheme.size());
}

} // namespace

namespace LinkDetector {

QList<Link> find(QStringView text)
{
    QList<Link> links;
    qsizetype lastEnd = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        const QChar before = i > 0 ? text[i - 1] : QChar(u' ');
        std::optional<Link> link;
        if (!isWord(before)) {
            const char16_t lower = c.toLower().unicode();
            if (lower == u'h')
                link = webLink(text, i);
            else if (lower == u'm')
                link = mailtoLink(text, i);
            // Inside a domain or an address "www." starts nothing, so no domain run is scanned twice.
            else if (lower == u'w' && !isDomainChar(before) && before != u'@' && before != u'_')
                link = wwwLink(text, i);
        }
        if (!link && c == u'@') {
            // The local part lies before the "@"; it may not reach back into the previous link.
            if (const auto address = mailAddress(text, i, lastEnd)) {
                link = Link{address->first, address->second - address->first,
                            u"mailto:"_qs + text.mid(address->first, address->second - address->first).toString()};
            }
        }
        if (link) {
            links.append(*link);
            lastEnd = link->start + link->length;
            i = lastEnd;
        } else {
            ++i;
        }
    }
    return links;
}

} // namespace LinkDetector
