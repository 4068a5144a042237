#include "HeaderValue.h"

#include "Charset.h"
#include "MIMEWords.h"
#include "UnicodeText.h"

#include <QList>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// One piece of a continued parameter (RFC 2231 section 3: name*0, name*1*, ...).
struct Piece {
    qint64 index = 0;
    QString raw;
    bool extended = false;
};

// The field cut into segments: one buffer holding the field less its escaping backslashes, and the bounds
// of each segment in it. One buffer instead of a string per segment built character by character: a long
// field would otherwise be reallocated on every character.
struct Segments {
    QString buffer;
    QList<std::pair<qsizetype, qsizetype>> bounds;

    QStringView operator[](qsizetype i) const
    {
        return QStringView(buffer).sliced(bounds[i].first, bounds[i].second - bounds[i].first);
    }
    qsizetype size() const { return bounds.size(); }
};

// Cuts at ";" outside double quotes. Inside quotes a backslash escapes the next character and is itself
// dropped (RFC 5322 quoted-pair); the quotes stay, so that only parameter values lose them later.
//   field = segment *(";" segment)
Segments segments(const QChar *cursor, const QChar *end)
{
    Segments result;
    result.buffer.resize(end - cursor);
    QChar *out = result.buffer.data();
    qsizetype segmentStart = 0;
    bool inQuotes = false;
    bool escaped = false;
    for (; cursor < end; ++cursor) {
        const QChar c = *cursor;
        if (escaped) {
            *out++ = c;
            escaped = false;
        } else if (inQuotes && c == u'\\') {
            escaped = true;
        } else if (c == u'"') {
            inQuotes = !inQuotes;
            *out++ = c;
        } else if (c == u';' && !inQuotes) {
            const qsizetype here = out - result.buffer.constData();
            result.bounds.append({segmentStart, here});
            segmentStart = here;
        } else {
            *out++ = c;
        }
    }
    const qsizetype length = out - result.buffer.constData();
    result.bounds.append({segmentStart, length});
    result.buffer.truncate(length);
    return result;
}

// A non-empty run of ASCII digits; very long runs saturate rather than overflow.
std::optional<qint64> decimalIndex(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        value = value > (std::numeric_limits<qint64>::max() - digit) / 10 ? std::numeric_limits<qint64>::max()
                                                                             : value * 10 + digit;
    }
    return value;
}

// "a'b'c'd" gives a, b, c'd: at most three parts, empty ones kept.
QList<QStringView> apostropheParts(QStringView raw)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    while (parts.size() < 2) {
        const qsizetype quote = raw.indexOf(u'\'', start);
        if (quote < 0)
            break;
        parts.append(raw.sliced(start, quote - start));
        start = quote + 1;
    }
    parts.append(raw.sliced(start));
    return parts;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Mail scanners and other readers take the first of two file names or charsets; a reader that took
// another would show a file under a different name than the one that was checked, a known disguise.
constexpr std::array<QStringView, 3> firstWinsNames = {u"filename", u"name", u"charset"};

// The index of `name` in `firstWinsNames`, or -1.
int firstWinsIndex(QStringView name)
{
    const auto *found = std::find(firstWinsNames.begin(), firstWinsNames.end(), name);
    return found == firstWinsNames.end() ? -1 : int(found - firstWinsNames.begin());
}

} // namespace

QByteArray HeaderValue::percentDecode(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    const char *cursor = bytes.constData();
    const char *end = cursor + bytes.size();
    while (cursor < end) {
        if (*cursor == '%' && end - cursor >= 3) {
            const int high = hexValue(cursor[1]);
            const int low = hexValue(cursor[2]);
            if (high >= 0 && low >= 0) {
                out.append(char(high * 16 + low));
                cursor += 3;
                continue;
            }
        }
        out.append(*cursor++);
    }
    return out;
}

QString HeaderValue::decode2231(QStringView raw)
{
    const QList<QStringView> parts = apostropheParts(raw);
    if (parts.size() == 3)
        return Charset::decode(percentDecode(parts[2]), parts[0].toString());
    return Charset::decode(percentDecode(raw), u"utf-8"_qs);
}

// field     = value *(";" parameter)                       (RFC 2045 section 5.1)
// parameter = name ["*" index] ["*"] "=" (token / quoted-string)   (RFC 2231 sections 3 and 4)
// Tolerated: "=?...?=" encoded words in plain values (RFC 2047 forbids them there, mailers write them),
// blanks around "=", unbalanced quotes, duplicate names and segments without "=". Of duplicates written in
// the same form the later one wins, except for the names in `firstWinsNames`.
HeaderValue HeaderValue::parse(std::optional<QStringView> field)
{
    HeaderValue result;
    if (!field || field->isEmpty())
        return result;

    const Segments parts = segments(field->data(), field->data() + field->size());
    result.value = UnicodeText::lowercased(UnicodeText::trimmedSpaces(parts[0]));

    QHash<QString, QList<Piece>> continued;
    // Which of `firstWinsNames` are already set in the plain form [0] and in the extended form [1].
    std::array<std::array<bool, firstWinsNames.size()>, 2> written {};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringView segment = parts[i];
        const qsizetype equals = segment.indexOf(u'=');
        if (equals < 0)
            continue;
        QString name = UnicodeText::lowercased(UnicodeText::trimmedSpaces(segment.first(equals)));
        QString raw = UnicodeText::trimmedSpaces(segment.sliced(equals + 1));
        if (raw.size() >= 2 && raw.startsWith(u'"') && raw.endsWith(u'"'))
            raw = raw.sliced(1, raw.size() - 2);
        bool extended = false;
        if (name.endsWith(u'*')) {
            name.chop(1);
            extended = true;
        }
        const qsizetype star = name.indexOf(u'*');
        if (star >= 0) {
            if (const auto index = decimalIndex(QStringView(name).sliced(star + 1))) {
                continued[name.first(star)].append(Piece{*index, raw, extended});
                continue;
            }
        }
        if (const int first = firstWinsIndex(name); first >= 0) {
            bool &seen = written[extended ? 1 : 0][first];
            if (seen)
                continue;
            seen = true;
        }
        result.params.insert(name, extended ? decode2231(raw) : MIMEWords::decode(raw));
    }

    // Continuations are assembled last, so they win over a plain or extended value of the same name.
    for (auto it = continued.begin(); it != continued.end(); ++it) {
        QList<Piece> &pieces = it.value();
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Piece &a, const Piece &b) { return a.index < b.index; });
        // RFC 2231 section 4.1: only the first piece names the charset.
        QString charset = u"utf-8"_qs;
        QByteArray bytes;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const Piece &piece = pieces[i];
            if (!piece.extended) {
                bytes.append(piece.raw.toUtf8());
                continue;
            }
            QStringView text = piece.raw;
            if (i == 0) {
                const QList<QStringView> head = apostropheParts(piece.raw);
                if (head.size() == 3) {
                    charset = head[0].toString();
                    text = head[2];
                }
            }
            bytes.append(percentDecode(text));
        }
        result.params.insert(it.key(), Charset::decode(bytes, charset));
    }
    return result;
}
