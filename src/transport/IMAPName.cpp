/*
 * Converts mailbox names between Unicode and IMAP modified UTF-7. encode writes printable ASCII as
 * it is and packs each other run of UTF-16 code units into "&" base64 "-", with ',' in place of
 * '/'. decode reverses this, leaving a run it cannot read in its encoded form.
 */
#include "IMAPName.h"

#include <QByteArray>
#include <QStringDecoder>

namespace IMAPName {

static void flush(QString &out, QByteArray &pending)
{
    if (pending.isEmpty())
        return;
    // Padding is omitted, and '/' becomes ',' as the form requires. An empty run writes nothing.
    QByteArray b64 = pending.toBase64(QByteArray::OmitTrailingEquals);
    b64.replace('/', ',');
    out += u'&';
    out += QString::fromLatin1(b64);
    out += u'-';
    pending.clear();
}

QString encode(const QString &name)
{
    QString out;
    QByteArray pending; // UTF-16 big-endian code units of the current run
    for (const QChar ch : name) {
        const char16_t u = ch.unicode();
        // "é" (U+00E9) collects bytes 00 E9, which flush writes as "&AOk-".
        if (u >= 0x20 && u <= 0x7e) {
            flush(out, pending);
            // The pending run is flushed first, so output order follows input. A literal '&'
            // becomes "&-".
            if (u == u'&')
                out += u"&-"_qs;
            else
                out += ch;
        } else {
            // Surrogate pairs arrive as two code units and are stored as four bytes in order.
            pending.append(char(u >> 8));
            pending.append(char(u & 0xff));
        }
    }
    flush(out, pending);
    return out;
}

static std::optional<QString> decodeRun(QString run)
{
    run.replace(u',', u'/');
    // Restores the padding that encode omitted.
    while (run.size() % 4 != 0)
        run += u'=';
    const QByteArray latin = run.toLatin1();
    if (latin.size() != run.size())
        return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    // An odd byte count cannot be UTF-16, so the run is rejected.
    if (!result || result.decoded.size() % 2 != 0)
        return std::nullopt;
    QStringDecoder utf16(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
    QString text = utf16.decode(result.decoded);
    if (utf16.hasError())
        return std::nullopt;
    return text;
}

QString decode(const QString &name)
{
    if (!name.contains(u'&'))
        return name;
    QString out;
    qsizetype i = 0;
    while (i < name.size()) {
        const qsizetype amp = name.indexOf(u'&', i);
        if (amp < 0) {
            out += QStringView(name).mid(i);
            break;
        }
        out += QStringView(name).mid(i, amp - i);
        const qsizetype dash = name.indexOf(u'-', amp + 1);
        // An '&' with no later '-' is copied through, along with the rest of the name.
        if (dash < 0) {
            out += QStringView(name).mid(amp);
            break;
        }
        // "&-" is the escaped '&'.
        if (dash == amp + 1) {
            out += u'&';
        } else {
            const QString run = name.mid(amp + 1, dash - amp - 1);
            if (const auto text = decodeRun(run))
                out += *text;
            else
                out += u'&' + run + u'-';
        }
        i = dash + 1;
    }
    return out;
}

} // namespace IMAPName
