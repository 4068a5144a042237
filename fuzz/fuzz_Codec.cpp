// Header text, dates and bodies straight from the network: no input may crash, hang or trip a sanitizer,
// and the encoders' output must decode back to what went in.

#include "Charset.h"
#include "MIMEWords.h"
#include "MailDate.h"
#include "TransferEncoding.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

const char *const fixedLabels[] = {
    "utf-8", "iso-8859-1", "windows-1252", "gb2312", "big5", "ks_c_5601-1987", "euc-kr", "shift_jis",
    "iso-2022-jp", "koi8-r", "utf-16", "utf-32", "utf-7", "x-made-up",
};

QByteArray lfLineEnds(QByteArray bytes)
{
    return bytes.replace("\r\n", "\n");
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    // The first line, when short, doubles as a charset label for the rest.
    const qsizetype newline = input.indexOf('\n');
    const QByteArray body = newline >= 0 ? input.mid(newline + 1) : input;
    if (newline >= 0 && newline <= 40)
        Charset::decode(body, QString::fromLatin1(input.left(newline)));
    const std::size_t pick = size > 0 ? data[0] : 0;
    Charset::decode(body, QString::fromLatin1(fixedLabels[pick % std::size(fixedLabels)]));
    Charset::decode(input, QString());

    const QString text = QString::fromUtf8(input);
    MIMEWords::decode(text);
    MIMEWords::decode(QString::fromLatin1(input));
    MailDate::parse(text);

    const QByteArray fromBase64 = TransferEncoding::decode(input, QStringLiteral("base64"));
    check(TransferEncoding::base64(fromBase64.toBase64()) == fromBase64);
    TransferEncoding::decode(input, QStringLiteral("quoted-printable"));
    TransferEncoding::quotedPrintable(input, true);
    TransferEncoding::decode(input, QStringLiteral("x-uuencode"));

    const QByteArray printable = TransferEncoding::encodeQuotedPrintable(text);
    check(lfLineEnds(TransferEncoding::quotedPrintable(printable)) == lfLineEnds(text.toUtf8()));

    const QString header = MIMEWords::encodeIfNeeded(text, false);
    if (header != text)
        check(MIMEWords::decode(header) == text);
    return 0;
}
