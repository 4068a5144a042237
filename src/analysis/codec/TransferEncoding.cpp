#include "TransferEncoding.h"

#include <array>

namespace {

constexpr qsizetype maxLineLength = 75; // RFC 2045 6.7 (5): 76 with the soft break's "="

// Base64 value of each byte, -1 for bytes outside the alphabet. "-" and "_" read as "+" and "/" so the
// URL-safe alphabet (RFC 4648 5) decodes too.
constexpr std::array<signed char, 256> base64Values = [] {
    std::array<signed char, 256> values {};
    values.fill(-1);
    for (int i = 0; i < 26; ++i) {
        values['A' + i] = static_cast<signed char>(i);
        values['a' + i] = static_cast<signed char>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        values['0' + i] = static_cast<signed char>(52 + i);
    values['+'] = values['-'] = 62;
    values['/'] = values['_'] = 63;
    return values;
}();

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

QByteArray decode(const QByteArray &bytes, const QString &encoding)
{
    const QString label = encoding.trimmed().toLower();
    if (label == u"base64")
        return base64(bytes);
    if (label == u"quoted-printable")
        return quotedPrintable(bytes, false);
    return bytes;
}

QByteArray base64(const QByteArray &bytes)
{
    QByteArray out(bytes.size() / 4 * 3 + 3, Qt::Uninitialized);
    char *o = out.data();
    quint32 group = 0;
    int held = 0;
    for (const char c : bytes) {
        if (c == '=')
            break; // the data ends at the first pad; anything after it is dropped
        const int value = base64Values[static_cast<unsigned char>(c)];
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

QByteArray quotedPrintable(const QByteArray &bytes, bool underscoreIsSpace)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    char *o = out.data();
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    while (p < end) {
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
        const char *blank = next;
        while (blank < end && (*blank == ' ' || *blank == '\t'))
            ++blank;
        if (blank > next && blank < end && (*blank == '\n' || *blank == '\r')) {
            p = blank + ((*blank == '\r' && blank + 1 < end && blank[1] == '\n') ? 2 : 1);
            continue;
        }
        *o++ = '=';
        p = next;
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
