#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Content-Transfer-Encoding: tolerant decoding of base64, quoted-printable and uuencode (damaged mail is
// common), and quoted-printable encoding for outgoing text.
namespace TransferEncoding {

QByteArray decode(QByteArrayView bytes, QStringView encoding);

// `decode`'s result, or nothing when the label leaves the bytes as they are (7bit, 8bit, binary, none and
// labels it does not know), so a caller can keep reading them in place.
std::optional<QByteArray> decoded(QByteArrayView bytes, QStringView encoding);

// Skips characters outside the alphabet and stops at the first "=". Reads the URL-safe alphabet (RFC 4648
// section 5) instead when the data looks written in it.
QByteArray base64(QByteArrayView bytes);

// `underscoreIsSpace` is for RFC 2047 Q-encoded words.
QByteArray quotedPrintable(QByteArrayView bytes, bool underscoreIsSpace = false);

// The bytes between a "begin" line and the "end" line; data without a "begin" line is kept as it is.
QByteArray uudecode(QByteArrayView bytes);

// The UTF-8 bytes of `text`, CR LF line ends, lines of at most 76 characters.
QByteArray encodeQuotedPrintable(const QString &text);

} // namespace TransferEncoding
