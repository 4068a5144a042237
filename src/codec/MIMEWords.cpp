#include "MIMEWords.h"

#include "Charset.h"
#include "Graphemes.h"
#include "TransferEncoding.h"

#include <utility>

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

bool isBase64Text(QStringView text)
{
    qsizetype length = text.size();
    while (length > 0 && text[length - 1] == u'=' && text.size() - length < 2)
        --length;
    for (QChar c : text.first(length)) {
        const char16_t u = c.unicode();
        const bool alphabet = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
            || u == u'+' || u == u'/';
        if (!alphabet)
            return false;
    }
    // One character past a whole group carries no byte: the text was cut.
    return length % 4 != 1;
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

// Printable ASCII without blanks; "=" only as the start of an escape.
bool isQText(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u <= u' ' || u > u'~')
            return false;
        if (u == u'=' && !(i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])))
            return false;
    }
    return true;
}

bool needsEncoding(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126)
            return true;
    }
    return false;
}

qsizetype base64Length(qsizetype bytes)
{
    return (bytes + 2) / 3 * 4;
}

QString encodedWord(const QByteArray &utf8)
{
    return u"=?UTF-8?B?"_qs + QString::fromLatin1(utf8.toBase64()) + u"?="_qs;
}

} // namespace

namespace MIMEWords {

// encoded-word = "=?" charset "?" encoding "?" encoded-text "?="          (RFC 2047 section 2)
// A word whose text is not valid for its encoding (characters outside the base64 alphabet, a base64 text
// of impossible length, a Q "=" without two hex digits, a blank) stays as written. Adjacent words of one
// charset, apart only by folding white space, are joined as bytes before conversion: senders cut a
// long text into words at byte counts, through the middle of a multi-byte character.
QString decode(const QString &text)
{
    if (!text.contains(u"=?"))
        return text;
    QString out;
    out.reserve(text.size());
    // Bytes of the run of adjacent words not yet converted, and their charset.
    bool inRun = false;
    QByteArray runBytes;
    QString runCharset;
    const auto flushRun = [&] {
        if (std::exchange(inRun, false))
            out.append(Charset::decode(runBytes, runCharset));
        runBytes.clear();
    };
    qsizetype pos = 0;
    // Where "?=" was last found, and from where; a later search from inside that span finds the same
    // end, which keeps texts of many unterminated "=?" linear.
    qsizetype endSearchedFrom = -1;
    qsizetype endFound = -1;
    const qsizetype n = text.size();
    while (pos < n) {
        const qsizetype open = text.indexOf(u"=?", pos);
        if (open < 0) {
            flushRun();
            out.append(QStringView(text).mid(pos));
            break;
        }
        const QStringView gap = QStringView(text).mid(pos, open - pos);

        const qsizetype charsetStart = open + 2;
        const qsizetype firstMark = text.indexOf(u'?', charsetStart);
        const qsizetype secondMark = firstMark < 0 ? -1 : text.indexOf(u'?', firstMark + 1);
        qsizetype close = -1;
        if (secondMark >= 0) {
            const qsizetype from = secondMark + 1;
            if (endSearchedFrom >= 0 && from >= endSearchedFrom && (endFound < 0 || from <= endFound)) {
                close = endFound;
            } else {
                close = text.indexOf(u"?=", from);
                endSearchedFrom = from;
                endFound = close;
            }
        }
        // RFC 2047 6.2: white space between adjacent encoded words is not displayed.
        const bool adjacent = inRun && isFoldingSpace(gap);
        const auto keepAsWritten = [&](qsizetype until) {
            flushRun();
            if (!adjacent)
                out.append(gap);
            out.append(QStringView(text).mid(open, until - open));
            pos = until;
        };
        if (close < 0) {
            keepAsWritten(charsetStart);
            continue;
        }

        const qsizetype wordEnd = close + 2;
        const QStringView method = QStringView(text).mid(firstMark + 1, secondMark - firstMark - 1);
        const QStringView encoded = QStringView(text).mid(secondMark + 1, close - secondMark - 1);
        const bool base64 = method.compare(u"B", Qt::CaseInsensitive) == 0;
        const bool quoted = method.compare(u"Q", Qt::CaseInsensitive) == 0;
        if (!(base64 && isBase64Text(encoded)) && !(quoted && isQText(encoded))) {
            keepAsWritten(wordEnd);
            continue;
        }
        QStringView charset = QStringView(text).mid(charsetStart, firstMark - charsetStart);
        // RFC 2231 5: "charset*language".
        if (const qsizetype star = charset.indexOf(u'*'); star >= 0)
            charset = charset.left(star);
        const QByteArray encodedBytes = encoded.toLatin1();
        const QByteArray bytes = base64 ? TransferEncoding::base64(encodedBytes)
                                        : TransferEncoding::quotedPrintable(encodedBytes, true);
        if (!(adjacent && charset.compare(runCharset, Qt::CaseInsensitive) == 0)) {
            flushRun();
            if (!adjacent)
                out.append(gap);
            runCharset = charset.toString();
            inRun = true;
        }
        runBytes.append(bytes);
        pos = wordEnd;
    }
    flushRun();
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
            if (!chunk.isEmpty() && base64Length(chunk.size() + character.size()) > maxEncodedTextLength) {
                words.append(encodedWord(chunk));
                chunk.clear();
            }
            chunk.append(character);
        }
        if (!chunk.isEmpty())
            words.append(encodedWord(chunk));
        return words.join(u' ');
    }
    static constexpr QStringView specials = u"()<>[]:;\\,.@\"";
    // RFC 5322 3.2.3: a phrase holding specials must be a quoted string.
    if (phrase) {
        for (QChar c : text) {
            if (specials.contains(c)) {
                QString quoted = text;
                quoted.replace(u'\\', u"\\\\"_qs);
                quoted.replace(u'"', u"\\\""_qs);
                return u'"' + quoted + u'"';
            }
        }
    }
    return text;
}

} // namespace MIMEWords
