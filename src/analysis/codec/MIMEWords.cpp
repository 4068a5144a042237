/*
 * Reads and writes RFC 2047 encoded words in header text. `decode` scans for
 * "=?charset?B|Q?text?=" spans. It decodes their bytes through TransferEncoding and Charset, drops
 * folding white space between adjacent words, and copies malformed spans as they stand.
 * `encodeIfNeeded` turns text containing any character outside printable ASCII into UTF-8 base64
 * words that never split a grapheme, and otherwise quotes phrases that contain specials.
 */
#include "MIMEWords.h"

#include "Charset.h"
#include "Graphemes.h"
#include "TransferEncoding.h"

namespace {

// RFC 2047 2: an encoded word is at most 75 characters; with "=?UTF-8?B?" and "?=" that leaves 45 for
// the base64 text.
constexpr qsizetype maxEncodedTextLength = 45;

bool isFoldingSpace(QStringView gap)
{
    for (QChar c : gap) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    }
    return true;
}

bool needsEncoding(QStringView text)
{
    for (QChar c : text) {
        // Control characters, tab included, and anything above '~' force encoding.
        if (c.unicode() < 32 || c.unicode() > 126)
            return true;
    }
    return false;
}

qsizetype base64Length(qsizetype bytes)
{
    // Base64 turns every 3 bytes into 4 characters, rounding up: 34 bytes give (34 + 2) / 3 * 4 =
    // 48.
    return (bytes + 2) / 3 * 4;
}

QString encodedWord(const QByteArray &utf8)
{
    return u"=?UTF-8?B?"_qs + QString::fromLatin1(utf8.toBase64()) + u"?="_qs;
}

} // namespace

namespace MIMEWords {

QString decode(const QString &text)
{
    if (!text.contains(u"=?"))
        return text;
    QString out;
    out.reserve(text.size());
    // Set only after a decoded word, so white space is dropped only between two decoded words,
    // never after plain text or a malformed span.
    bool lastWasWord = false;
    qsizetype pos = 0;
    // Where "?=" was last found, and from where; a later search from inside that span finds the same
    // end, which keeps texts of many unterminated "=?" linear.
    qsizetype endSearchedFrom = -1;
    qsizetype endFound = -1;
    const qsizetype n = text.size();
    while (pos < n) {
        const qsizetype open = text.indexOf(u"=?", pos);
        if (open < 0) {
            out.append(QStringView(text).mid(pos));
            break;
        }
        // "=?UTF-8?Q?a?= =?UTF-8?Q?b?=" decodes to "ab", while "x =?UTF-8?Q?a?=" keeps its space.
        const QStringView gap = QStringView(text).mid(pos, open - pos);
        // RFC 2047 6.2: white space between adjacent encoded words is not displayed.
        if (!(lastWasWord && isFoldingSpace(gap)))
            out.append(gap);

        const qsizetype charsetStart = open + 2;
        const qsizetype firstMark = text.indexOf(u'?', charsetStart);
        const qsizetype secondMark = firstMark < 0 ? -1 : text.indexOf(u'?', firstMark + 1);
        qsizetype close = -1;
        if (secondMark >= 0) {
            const qsizetype from = secondMark + 1;
            // Reuse the cached close when the search would start between the old start and the
            // close found from there, or anywhere past the old start when none was found; indexOf
            // would return the same position.
            if (endSearchedFrom >= 0 && from >= endSearchedFrom && (endFound < 0 || from <= endFound)) {
                close = endFound;
            } else {
                close = text.indexOf(u"?=", from);
                endSearchedFrom = from;
                endFound = close;
            }
        }
        // When no "?=" follows both marks, the "=?" is emitted as text and the scan resumes just
        // after it, so a later "=?" can still start a word.
        if (close < 0) {
            out.append(u"=?");
            lastWasWord = false;
            pos = charsetStart;
            continue;
        }

        const QString method = text.mid(firstMark + 1, secondMark - firstMark - 1).toUpper();
        const qsizetype wordEnd = close + 2;
        // An unknown method leaves the whole span, delimiters included, as text.
        if (method != u"B" && method != u"Q") {
            out.append(QStringView(text).mid(open, wordEnd - open));
            lastWasWord = false;
            pos = wordEnd;
            continue;
        }
        QStringView charset = QStringView(text).mid(charsetStart, firstMark - charsetStart);
        // RFC 2231 5: "charset*language".
        if (const qsizetype star = charset.indexOf(u'*'); star >= 0)
            charset = charset.left(star);
        const QByteArray encoded = QStringView(text).mid(secondMark + 1, close - secondMark - 1).toUtf8();
        const QByteArray bytes = method == u"B" ? TransferEncoding::base64(encoded)
                                                : TransferEncoding::quotedPrintable(encoded, true);
        out.append(Charset::decode(bytes, charset.toString()));
        lastWasWord = true;
        pos = wordEnd;
    }
    return out;
}

QString encodeIfNeeded(const QString &text, bool phrase)
{
    if (needsEncoding(text)) {
        QStringList words;
        QByteArray chunk;
        const QList<qsizetype> bounds = Graphemes::boundaries(text);
        for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
            const QByteArray character = QStringView(text).mid(bounds[i], bounds[i + 1] - bounds[i]).toUtf8();
            // A new word starts before the chunk would pass 45 base64 characters: 33 bytes encode
            // to 44, and adding a 2-byte character gives (35 + 2) / 3 * 4 = 48, so those 33 bytes
            // close a word. A single grapheme longer than the limit still forms one word.
            if (!chunk.isEmpty() && base64Length(chunk.size() + character.size()) > maxEncodedTextLength) {
                words.append(encodedWord(chunk));
                chunk.clear();
            }
            chunk.append(character);
        }
        if (!chunk.isEmpty())
            words.append(encodedWord(chunk));
        // Words are joined by single spaces, which `decode` drops between adjacent words.
        return words.join(u' ');
    }
    static constexpr QStringView specials = u"()<>[]:;\\,.@\"";
    // RFC 5322 3.2.3: a phrase holding specials must be a quoted string.
    if (phrase) {
        for (QChar c : text) {
            if (specials.contains(c)) {
                QString quoted = text;
                // Backslashes are escaped before quotes, so the backslashes added for quotes are
                // not doubled.
                quoted.replace(u'\\', u"\\\\"_qs);
                quoted.replace(u'"', u"\\\""_qs);
                return u'"' + quoted + u'"';
            }
        }
    }
    // Printable ASCII is returned unchanged when it is not a phrase or contains no specials.
    return text;
}

} // namespace MIMEWords
