#include "HTMLText.h"

#include "Entities.h"
#include "Graphemes.h"
#include "LinkDetector.h"
#include "UnicodeText.h"

#include <QStringList>

#include <unicode/uchar.h>

#include <algorithm>

namespace {

// Output room reserved up front; a longer text grows the buffer as usual.
constexpr qsizetype reservedOutput = 8192;

// A reference name is at most eight characters ("&" + name + ";" within ten), so the ";" is looked for in the
// next nine units. Longer windows in characters differ only by names no reference has (non-ASCII, CR LF).
constexpr qsizetype referenceWindow = 9;

// A user-perceived character longer than this (thousands of combining marks) only occurs in hostile mail; its
// end is taken as a boundary so counting the output stays linear.
constexpr qsizetype longestCountedCluster = 128;

// Counts the user-perceived characters of a text that only grows at its end. Boundaries before the last
// character never move when text is appended, so only the last character and what follows it are recounted.
class GrowingCount
{
public:
    qsizetype count(const QString &text)
    {
        const QStringView tail = QStringView(text).mid(m_stableEnd);
        if (tail.isEmpty())
            return m_stableCount;
        const QList<qsizetype> bounds = Graphemes::boundaries(tail);
        const qsizetype clusters = bounds.size() - 1;
        qsizetype lastStart = bounds.size() >= 2 ? bounds[bounds.size() - 2] : 0;
        if (tail.size() - lastStart > longestCountedCluster) {
            m_stableEnd += tail.size();
            m_stableCount += clusters;
            return m_stableCount;
        }
        m_stableEnd += lastStart;
        m_stableCount += clusters - 1;
        return m_stableCount + 1;
    }

private:
    qsizetype m_stableEnd = 0;
    qsizetype m_stableCount = 0;
};

// Finds "-->" at or after a position. A search that found nothing is remembered, so a message of unclosed
// comments is searched once, not once per comment.
class CommentEnds
{
public:
    explicit CommentEnds(QStringView html) : m_html(html) {}

    qsizetype from(qsizetype position)
    {
        if (m_searchedFrom < 0 || position < m_searchedFrom || (m_found >= 0 && m_found < position)) {
            m_found = m_html.indexOf(u"-->", position);
            m_searchedFrom = position;
        }
        return m_found;
    }

private:
    QStringView m_html;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

bool isLineBreakTag(QStringView name)
{
    static constexpr QStringView names[] = {u"br", u"p",  u"div", u"tr",        u"li",
                                            u"h1", u"h2", u"h3",  u"blockquote"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool isSkippedElement(QStringView name)
{
    return name == u"style" || name == u"script" || name == u"head" || name == u"title";
}

// The first piece of the tag text cut at spaces, "/", line feeds and tabs.
QStringView tagName(QStringView tag)
{
    auto isCut = [](QChar c) { return c == u' ' || c == u'/' || c == u'\n' || c == u'\t'; };
    qsizetype start = 0;
    while (start < tag.size() && isCut(tag[start]))
        ++start;
    qsizetype end = start;
    while (end < tag.size() && !isCut(tag[end]))
        ++end;
    return tag.mid(start, end - start);
}

// Steps through the input one user-perceived character at a time without breaking the whole input up front, so
// a preview reads only the input it needs. Two ASCII units are always two characters (except CR LF); elsewhere
// the boundaries of the next window are taken from ICU and kept while reading stays inside that window.
class Clusters
{
public:
    explicit Clusters(QStringView text) : m_text(text) {}

    // End of the character that starts at `i`.
    qsizetype end(qsizetype i)
    {
        if (i + 1 >= m_text.size())
            return m_text.size();
        const char16_t a = m_text[i].unicode();
        const char16_t b = m_text[i + 1].unicode();
        if (a < 0x80 && b < 0x80 && !(a == u'\r' && b == u'\n'))
            return i + 1;
        // The window's last entry is where it was cut, not a boundary, unless the window reached the end.
        const qsizetype trusted = m_bounds.size() - (m_windowReachesEnd ? 0 : 1);
        const qsizetype k = std::lower_bound(m_bounds.cbegin(), m_bounds.cend(), i) - m_bounds.cbegin();
        if (k + 1 < trusted && m_bounds[k] == i)
            return m_bounds[k + 1];
        const QStringView window = m_text.mid(i, clusterWindow);
        m_bounds = Graphemes::boundaries(window);
        for (qsizetype &bound : m_bounds)
            bound += i;
        m_windowReachesEnd = i + window.size() == m_text.size();
        return m_bounds.size() > 1 ? m_bounds[1] : i + 1;
    }

private:
    static constexpr qsizetype clusterWindow = 256;

    QStringView m_text;
    QList<qsizetype> m_bounds;
    bool m_windowReachesEnd = false;
};

char32_t firstCodePoint(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

// Lines trimmed of horizontal space, runs of three or more line feeds cut to two, the ends trimmed.
QString cleanUp(const QString &raw)
{
    QStringList trimmedLines;
    for (QStringView line : QStringView(raw).split(u'\n'))
        trimmedLines.append(UnicodeText::trimmedSpaces(line));
    const QString lines = trimmedLines.join(u'\n');
    QString out;
    out.reserve(lines.size());
    qsizetype feeds = 0;
    for (QChar c : lines) {
        if (c == u'\n') {
            if (++feeds <= 2)
                out += c;
        } else {
            feeds = 0;
            out += c;
        }
    }
    return UnicodeText::trimmed(out);
}

} // namespace

namespace HTMLText {

QString toText(QStringView html, qsizetype limit)
{
    limit = std::max<qsizetype>(limit, 0);
    QString out;
    out.reserve(std::min(html.size(), reservedOutput));
    GrowingCount counted;
    CommentEnds commentEnds(html);
    Clusters clusters(html);
    bool gap = true;
    QString skip;

    auto writeLineBreak = [&] {
        if (!out.endsWith(u'\n'))
            out += u'\n';
        gap = true;
    };

    qsizetype i = 0;
    while (i < html.size()) {
        // Each step writes at most a couple of units, and a unit is at most one character: the exact count is
        // needed only once the units reach the limit.
        if (out.size() >= limit && counted.count(out) >= limit)
            break;
        const QChar c = html[i];

        // A "<" that carries combining marks is text, not the start of a tag.
        if (c == u'<' && clusters.end(i) == i + 1) {
            const qsizetype close = html.indexOf(u'>', i);
            if (close < 0)
                break;
            const QString tag = UnicodeText::lowercased(html.mid(i + 1, close - i - 1));
            const QStringView name = tagName(tag);
            qsizetype next = close + 1;
            if (!skip.isEmpty()) {
                if (tag.startsWith(u'/') && QStringView(tag).mid(1).startsWith(skip))
                    skip.clear();
            } else if (isSkippedElement(name) && !tag.endsWith(u'/')) {
                skip = name.toString();
            } else if (tag.startsWith(u"!--")) {
                const qsizetype end = commentEnds.from(i);
                if (end >= 0)
                    next = end + 3;
            } else if (isLineBreakTag(name) || (tag.startsWith(u'/') && name == u"table")) {
                writeLineBreak();
            } else if (name == u"td" || name == u"th") {
                if (!gap)
                    out += u' ';
                gap = true;
            }
            i = next;
            continue;
        }

        const qsizetype length = clusters.end(i) - i;
        if (!skip.isEmpty()) {
            i += length;
            continue;
        }

        if (c == u'&' && length == 1) {
            const qsizetype semicolon = html.mid(i + 1, referenceWindow).indexOf(u';');
            if (semicolon >= 0) {
                if (const auto text = Entities::decode(html.mid(i + 1, semicolon))) {
                    out += *text;
                    gap = *text == u" "_qs;
                    i += semicolon + 2;
                    continue;
                }
            }
        }

        // A character is white space when its first scalar is (a space followed by a combining mark too).
        if (u_isUWhiteSpace(UChar32(firstCodePoint(html, i)))) {
            if (!gap)
                out += u' ';
            gap = true;
        } else {
            if (length == 1)
                out += c;
            else
                out += html.mid(i, length);
            gap = false;
        }
        i += length;
    }
    return cleanUp(out);
}

QString escape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

QString fromText(QStringView text)
{
    QString unified = text.toString();
    unified.replace(u"\r\n"_qs, u"\n"_qs);
    QStringList entries;
    qsizetype depth = 0;
    for (QStringView line : QStringView(unified).split(u'\n')) {
        qsizetype lineDepth = 0;
        while (line.startsWith(u'>')) {
            line = line.mid(1);
            if (line.startsWith(u' '))
                line = line.mid(1);
            ++lineDepth;
        }
        for (; depth < lineDepth; ++depth)
            entries.append(u"<blockquote>"_qs);
        for (; depth > lineDepth; --depth)
            entries.append(u"</blockquote>"_qs);

        QString html;
        qsizetype done = 0;
        for (const LinkDetector::Link &link : LinkDetector::find(line)) {
            html += escape(line.mid(done, link.start - done));
            html += u"<a href=\""_qs + escape(link.target) + u"\">"_qs + escape(line.mid(link.start, link.length))
                    + u"</a>"_qs;
            done = link.start + link.length;
        }
        html += escape(line.mid(done));
        entries.append(html + u"<br>"_qs);
    }
    for (; depth > 0; --depth)
        entries.append(u"</blockquote>"_qs);
    return u"<div class=\"fc-plain\">"_qs + entries.join(u'\n') + u"</div>"_qs;
}

} // namespace HTMLText
