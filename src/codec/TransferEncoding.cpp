#include "TransferEncoding.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <utility>

namespace {

constexpr qsizetype maxLineLength = 75; // RFC 2045 6.7 (5): 76 with the soft break's "="

using Base64Table = std::array<signed char, 256>;

// Base64 value of each byte, -1 for bytes outside the alphabet.
constexpr Base64Table base64Table(char c62, char c63)
{
    Base64Table values {};
    values.fill(-1);
    for (int i = 0; i < 26; ++i) {
        values['A' + i] = static_cast<signed char>(i);
        values['a' + i] = static_cast<signed char>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        values['0' + i] = static_cast<signed char>(52 + i);
    values[static_cast<unsigned char>(c62)] = 62;
    values[static_cast<unsigned char>(c63)] = 63;
    return values;
}

// Marks a byte outside the alphabet in the shifted tables; no 24-bit group has this bit.
constexpr quint32 notInAlphabet = 0x80000000;

struct Base64Alphabet {
    Base64Table values;
    // Each byte's value already shifted to its place in a group of four: a group is the OR of four
    // lookups, and one test of the OR finds any byte outside the alphabet.
    std::array<std::array<quint32, 256>, 4> shifted;
};

constexpr Base64Alphabet base64Alphabet(char c62, char c63)
{
    Base64Alphabet alphabet {base64Table(c62, c63), {}};
    for (int place = 0; place < 4; ++place) {
        for (int byte = 0; byte < 256; ++byte) {
            const int value = alphabet.values[byte];
            alphabet.shifted[place][byte] = value < 0 ? notInAlphabet : quint32(value) << (18 - 6 * place);
        }
    }
    return alphabet;
}

constexpr Base64Alphabet standardAlphabet = base64Alphabet('+', '/');
constexpr Base64Alphabet urlSafeAlphabet = base64Alphabet('-', '_');
constexpr const Base64Table &urlSafeValues = urlSafeAlphabet.values;

// RFC 2045 section 6.8 has decoders ignore characters outside the alphabet, and a stray "-" or "_" (the
// remains of a delimiter or a signature line) is common, so the URL-safe alphabet is read only when the
// data has no "+" or "/" at all and a "-" or "_" stands inside a run of encoded text, as it does in data
// really written in that alphabet.
const Base64Alphabet &base64Alphabet(QByteArrayView bytes)
{
    bool urlSafeInside = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '+' || c == '/')
            return standardAlphabet;
        if ((c == '-' || c == '_') && i > 0 && i + 1 < bytes.size()
            && urlSafeValues[static_cast<unsigned char>(bytes[i - 1])] >= 0
            && urlSafeValues[static_cast<unsigned char>(bytes[i + 1])] >= 0)
            urlSafeInside = true;
    }
    return urlSafeInside ? urlSafeAlphabet : standardAlphabet;
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// A uuencoded character's 6-bit value; "`" stands for 0 as a space does.
int uuValue(char c)
{
    return (static_cast<unsigned char>(c) - 0x20) & 0x3F;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

constexpr char hexDigits[] = "0123456789ABCDEF";

} // namespace

namespace TransferEncoding {

namespace {

enum class Encoding { Identity, Base64, QuotedPrintable, Uuencode };

Encoding encodingOf(QStringView label)
{
    const QStringView trimmed = label.trimmed();
    const auto is = [&](QStringView name) { return trimmed.compare(name, Qt::CaseInsensitive) == 0; };
    if (is(u"base64"))
        return Encoding::Base64;
    if (is(u"quoted-printable"))
        return Encoding::QuotedPrintable;
    // Not registered, but written by mailers since the 1990s.
    if (is(u"x-uuencode") || is(u"x-uue") || is(u"uuencode") || is(u"uue"))
        return Encoding::Uuencode;
    return Encoding::Identity;
}

} // namespace

QByteArray decode(QByteArrayView bytes, QStringView encoding)
{
    if (std::optional<QByteArray> changed = decoded(bytes, encoding))
        return *std::move(changed);
    return bytes.toByteArray();
}

std::optional<QByteArray> decoded(QByteArrayView bytes, QStringView encoding)
{
    switch (encodingOf(encoding)) {
    case Encoding::Base64:
        return base64(bytes);
    case Encoding::QuotedPrintable:
        return quotedPrintable(bytes, false);
    case Encoding::Uuencode:
        return uudecode(bytes);
    case Encoding::Identity:
        break;
    }
    return std::nullopt;
}

QByteArray base64(QByteArrayView bytes)
{
    const Base64Alphabet &alphabet = base64Alphabet(bytes);
    const Base64Table &values = alphabet.values;
    const auto &[at0, at1, at2, at3] = alphabet.shifted;
    QByteArray out(bytes.size() / 4 * 3 + 3, Qt::Uninitialized);
    char *o = out.data();
    quint32 group = 0;
    int held = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p < end) {
        // Whole groups of four alphabet characters, most of every line, decode at once; anything else (a
        // line end, a pad, a stray character, a group cut by one) goes through the loop below one
        // character at a time.
        // Stores are wider than what they keep (eight bytes for six, four for three): the extra bytes
        // fall in the three spare bytes at the end of `out` at most, and the next store overwrites them.
        while (held == 0 && end - p >= 8) {
            const quint32 first = at0[p[0]] | at1[p[1]] | at2[p[2]] | at3[p[3]];
            const quint32 second = at0[p[4]] | at1[p[5]] | at2[p[6]] | at3[p[7]];
            if ((first | second) & notInAlphabet)
                break;
            qToBigEndian(quint64(first) << 40 | quint64(second) << 16, o);
            o += 6;
            p += 8;
        }
        while (held == 0 && end - p >= 4) {
            const quint32 whole = at0[p[0]] | at1[p[1]] | at2[p[2]] | at3[p[3]];
            if (whole & notInAlphabet)
                break;
            qToBigEndian(whole << 8, o);
            o += 3;
            p += 4;
        }
        if (p == end)
            break;
        const char c = char(*p++);
        if (c == '=')
            break; // the data ends at the first pad; anything after it is dropped
        const int value = values[static_cast<unsigned char>(c)];
        if (value < 0)
            continue;
        group = (group << 6) | quint32(value);
        if (++held == 4) {
            *o++ = char(group >> 16);
            *o++ = char(group >> 8);
            *o++ = char(group);
            group = 0;
            held = 0;
        }
    }
    // A lone last character carries no whole byte and is dropped; two or three carry one or two.
    if (held == 2) {
        *o++ = char(group >> 4);
    } else if (held == 3) {
        *o++ = char(group >> 10);
        *o++ = char(group >> 2);
    }
    out.truncate(o - out.constData());
    return out;
}

QByteArray quotedPrintable(QByteArrayView bytes, bool underscoreIsSpace)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    char *o = out.data();
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end) {
        // Body text runs long between escapes: copied whole up to the next "=".
        if (!underscoreIsSpace) {
            const void *escape = std::memchr(p, '=', size_t(end - p));
            const char *const runEnd = escape ? static_cast<const char *>(escape) : end;
            std::memcpy(o, p, size_t(runEnd - p));
            o += runEnd - p;
            p = runEnd;
            if (p == end)
                break;
        }
        const char c = *p;
        if (c != '=') {
            *o++ = (underscoreIsSpace && c == '_') ? ' ' : c;
            ++p;
            continue;
        }
        const char *next = p + 1;
        if (next < end && (*next == '\n' || *next == '\r')) {
            p = next + ((*next == '\r' && next + 1 < end && next[1] == '\n') ? 2 : 1);
            continue;
        }
        if (end - next >= 2) {
            const int high = hexValue(next[0]);
            const int low = hexValue(next[1]);
            if (high >= 0 && low >= 0) {
                *o++ = char(high << 4 | low);
                p = next + 2;
                continue;
            }
        }
        // RFC 2045 6.7 (3): encoders may leave blanks after a soft break's "=", which is still a soft break.
        // An "=" that ends the data (with or without blanks) is a soft break whose line end was lost.
        const char *blank = next;
        while (blank < end && (*blank == ' ' || *blank == '\t'))
            ++blank;
        if (blank == end) {
            p = end;
            continue;
        }
        if (blank > next && (*blank == '\n' || *blank == '\r')) {
            p = blank + ((*blank == '\r' && blank + 1 < end && blank[1] == '\n') ? 2 : 1);
            continue;
        }
        *o++ = '=';
        p = next;
    }
    out.truncate(o - out.constData());
    return out;
}

// begin-line = "begin" SP mode SP name; each line = length-character 4-character groups; "`" or " "
// alone (length 0) and then "end" close the data. Tolerated: a missing "end", lines shorter than their
// length says (the missing bytes are dropped), and CR LF line ends.
QByteArray uudecode(QByteArrayView bytes)
{
    // The first CR or LF from `from` on, or the end. Two vectorised scans instead of a test per
    // character; the next LF is kept, so data with CR line ends alone is not searched to its end per line.
    const char *const data = bytes.data();
    qsizetype nextNewline = -1;
    const auto lineEndFrom = [&](qsizetype from) {
        if (nextNewline < from) {
            const void *newline = std::memchr(data + from, '\n', size_t(bytes.size() - from));
            nextNewline = newline ? static_cast<const char *>(newline) - data : bytes.size();
        }
        const void *cr = std::memchr(data + from, '\r', size_t(nextNewline - from));
        return cr ? static_cast<const char *>(cr) - data : nextNewline;
    };

    qsizetype at = 0;
    while (at < bytes.size() && !bytes.sliced(at).startsWith("begin ")) {
        at = lineEndFrom(at);
        while (at < bytes.size() && isLineEnd(bytes[at]))
            ++at;
    }
    if (at >= bytes.size())
        return bytes.toByteArray();

    // Each line gives at most three bytes per four characters after its length character, so this bound
    // holds for any input and the loop below writes without a check.
    QByteArray out((bytes.size() - at) / 4 * 3 + 3, Qt::Uninitialized);
    char *o = out.data();
    bool headerLine = true;
    while (at < bytes.size()) {
        const qsizetype lineEnd = lineEndFrom(at);
        const QByteArrayView line = bytes.sliced(at, lineEnd - at);
        at = lineEnd;
        while (at < bytes.size() && isLineEnd(bytes[at]))
            ++at;
        if (std::exchange(headerLine, false))
            continue;
        if (line.isEmpty())
            continue;
        if (line.startsWith("end"))
            break;
        const int length = uuValue(line[0]);
        if (length == 0)
            break;
        const char *p = line.data() + 1;
        const char *const lineStop = line.data() + line.size();
        qsizetype left = length;
        // Whole groups: four characters present and three bytes still owed, as on every full line.
        while (left >= 3 && lineStop - p >= 4) {
            const int a = uuValue(p[0]);
            const int b = uuValue(p[1]);
            const int c = uuValue(p[2]);
            const int d = uuValue(p[3]);
            *o++ = char(a << 2 | b >> 4);
            *o++ = char((b & 0xF) << 4 | c >> 2);
            *o++ = char((c & 0x3) << 6 | d);
            p += 4;
            left -= 3;
        }
        // The last group of a line: fewer bytes owed, or characters cut off; one character alone holds
        // no whole byte.
        if (left > 0 && lineStop - p >= 2) {
            const int a = uuValue(p[0]);
            const int b = uuValue(p[1]);
            const int c = lineStop - p > 2 ? uuValue(p[2]) : 0;
            const int d = lineStop - p > 3 ? uuValue(p[3]) : 0;
            const char group[3] = {char(a << 2 | b >> 4), char((b & 0xF) << 4 | c >> 2), char((c & 0x3) << 6 | d)};
            for (qsizetype k = 0; k < qMin<qsizetype>(3, left); ++k)
                *o++ = group[k];
        }
    }
    out.truncate(o - out.constData());
    return out;
}

QByteArray encodeQuotedPrintable(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace("\r\n", "\n");
    const qsizetype n = bytes.size();
    // Worst case: every byte escaped, a soft break after every 25 escapes.
    QByteArray out(n * 3 + (n / 25 + 1) * 3, Qt::Uninitialized);
    char *o = out.data();
    qsizetype lineLength = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\n') {
            *o++ = '\r';
            *o++ = '\n';
            lineLength = 0;
            continue;
        }
        bool literal = byte >= 33 && byte <= 126 && byte != '=';
        // RFC 2045 6.7 (3): blanks at the end of a line are escaped, or transports may strip them.
        if (byte == ' ' || byte == '\t')
            literal = i + 1 < n && bytes[i + 1] != '\n';
        const qsizetype length = literal ? 1 : 3;
        if (lineLength + length > maxLineLength) {
            *o++ = '=';
            *o++ = '\r';
            *o++ = '\n';
            lineLength = 0;
        }
        if (literal) {
            *o++ = char(byte);
        } else {
            *o++ = '=';
            *o++ = hexDigits[byte >> 4];
            *o++ = hexDigits[byte & 0xF];
        }
        lineLength += length;
    }
    out.truncate(o - out.constData());
    return out;
}

} // namespace TransferEncoding
