#pragma once

#include <QByteArray>
#include <QString>

// Content-Transfer-Encoding: tolerant decoding of base64 and quoted-printable (damaged mail is
// common), and quoted-printable encoding for outgoing text.
namespace TransferEncoding {

// Labels other than base64 and quoted-printable (7bit, 8bit, binary, none) leave the bytes as they are.
QByteArray decode(const QByteArray &bytes, const QString &encoding);

// Skips characters outside the alphabet, reads the URL-safe alphabet too, stops at the first "=".
QByteArray base64(const QByteArray &bytes);

// `underscoreIsSpace` is for RFC 2047 Q-encoded words.
QByteArray quotedPrintable(const QByteArray &bytes, bool underscoreIsSpace = false);

// The UTF-8 bytes of `text`, CR LF line ends, lines of at most 76 characters.
QByteArray encodeQuotedPrintable(const QString &text);

} // namespace TransferEncoding
