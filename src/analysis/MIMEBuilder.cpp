#include "MIMEBuilder.h"

#include "MIMEWords.h"
#include "MailDate.h"
#include "Timestamp.h"
#include "TransferEncoding.h"
#include "UnicodeText.h"
#include "Uuid.h"

#include <QCryptographicHash>
#include <QStringList>

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

namespace {

// RFC 5322 2.1.1: a line MUST NOT exceed 998 octets without its CR LF.
constexpr qsizetype longestLine = 998;
// A line that has to be folded anyway is folded to the recommended 78 octets where its words allow.
constexpr qsizetype foldedLine = 78;
// A Message-ID has no white space to fold at, so one that cannot share a line with its field name is unusable.
constexpr qsizetype longestMessageID = 900;
// Longest run without white space a parameter may hold before it is split into RFC 2231 continuations; leaves
// room for the field name and the disposition on the same line.
constexpr qsizetype longestParameterRun = 900;
constexpr qsizetype continuationChunk = 64;
constexpr qsizetype base64LineLength = 76;

const QByteArray crlf = QByteArrayLiteral("\r\n");

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// Text from outside never brings its own line breaks or NULs into a header.
QString withoutControls(const QString &text)
{
    QString out = text;
    out.removeIf(isControl);
    return out;
}

MailAddress headerSafe(const MailAddress &address)
{
    return {withoutControls(address.name), withoutControls(address.email)};
}

QString addressList(const QList<MailAddress> &addresses)
{
    QStringList values;
    for (const MailAddress &address : addresses)
        values.append(headerSafe(address).headerValue());
    return values.join(u", "_qs);
}

bool isSpaceOrBreak(QChar c)
{
    return u_isUWhiteSpace(c.unicode()) || UnicodeText::isSpaceOrLineBreak(c.unicode());
}

std::optional<QString> messageIDHeader(const QString &id)
{
    qsizetype start = 0;
    qsizetype end = id.size();
    auto isEdge = [](QChar c) { return isSpaceOrBreak(c) || c == u'<' || c == u'>'; };
    while (start < end && isEdge(id[start]))
        ++start;
    while (end > start && isEdge(id[end - 1]))
        --end;
    const QStringView rest = QStringView(id).mid(start, end - start);
    if (rest.isEmpty() || rest.size() > longestMessageID)
        return std::nullopt;
    for (QChar c : rest) {
        if (isEdge(c) || isControl(c))
            return std::nullopt;
    }
    return u"<"_qs + rest.toString() + u">"_qs;
}

// Folds a header line longer than the limit at white space (RFC 5322 2.2.3): a CR LF goes in before a blank,
// which stays as the continuation's first character, so unfolding gives the line back. Shorter lines, and
// runs without white space, are left whole.
QByteArray folded(const QByteArray &line)
{
    if (line.size() <= longestLine)
        return line;
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    qsizetype lastText = line.size() - 1;
    while (lastText >= 0 && isBlank(line[lastText]))
        --lastText;
    QByteArray out;
    qsizetype start = 0;
    qsizetype breakAt = -1;
    qsizetype lastNonBlank = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (i - start + 1 > foldedLine && breakAt > start) {
            out += line.mid(start, breakAt - start) + crlf;
            start = breakAt;
            breakAt = -1;
        }
        const bool blank = isBlank(line[i]);
        // Neither side of a fold may be blanks only.
        if (blank && i > start && lastNonBlank >= start && i < lastText)
            breakAt = i;
        if (!blank)
            lastNonBlank = i;
    }
    out += line.mid(start);
    return out;
}

QByteArray field(const QString &name, const QString &value)
{
    return folded((name + u": "_qs + value).toUtf8());
}

// Random for a message on its way out; a stored message rebuilt (`seed` given) draws its boundaries
// from its content, so it builds to the same bytes each time, and its text still cannot foresee them.
QString newBoundary(const QString &prefix, const std::optional<QByteArray> &seed)
{
    if (!seed)
        return prefix + Uuid::make().left(16);
    const QByteArray digest = QCryptographicHash::hash(prefix.toUtf8() + *seed, QCryptographicHash::Sha256);
    return prefix + QString::fromLatin1(digest.toHex().left(16).toUpper());
}

// RFC 2045 quoted-string: backslash and double quote are escaped.
QString quoted(const QString &value)
{
    QString out = value;
    out.replace(u"\\"_qs, u"\\\\"_qs);
    out.replace(u"\""_qs, u"\\\""_qs);
    return u"\""_qs + out + u"\""_qs;
}

QString percentEncoded(const QString &value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char byte : value.toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) {
            out += QChar(b);
        } else {
            out += u'%';
            out += QChar(hex[b >> 4]);
            out += QChar(hex[b & 15]);
        }
    }
    return out;
}

qsizetype longestRun(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (QChar c : text) {
        run = c == u' ' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Cuts `value` into pieces of about `continuationChunk` characters without splitting what `unitLength` says
// belongs together (a "%XX" or a backslash escape).
template<typename UnitLength>
QStringList chunks(const QString &value, UnitLength unitLength)
{
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < value.size();) {
        const qsizetype n = std::max<qsizetype>(1, std::min<qsizetype>(unitLength(value, i), value.size() - i));
        if (piece.size() + n > continuationChunk && !piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
        }
        piece += QStringView(value).mid(i, n);
        i += n;
    }
    if (!piece.isEmpty() || pieces.isEmpty())
        pieces.append(piece);
    return pieces;
}

// `key="value"`, or RFC 2231 continuations when the value is too long a run to fold.
QString plainParameter(const QString &key, const QString &value)
{
    const QString whole = key + u"="_qs + quoted(value);
    if (longestRun(whole) <= longestParameterRun)
        return whole;
    QString escaped = quoted(value).mid(1);
    escaped.chop(1);
    const QStringList pieces =
        chunks(escaped, [](const QString &text, qsizetype i) { return text[i] == u'\\' ? 2 : 1; });
    QStringList parts;
    for (qsizetype k = 0; k < pieces.size(); ++k)
        parts.append(u"%1*%2=\"%3\""_qs.arg(key).arg(k).arg(pieces[k]));
    return parts.join(u"; "_qs);
}

// RFC 2231 `key*=UTF-8''percent-encoded`, continued in pieces when too long for one line.
QString extendedParameter(const QString &key, const QString &value)
{
    const QString encoded = percentEncoded(value);
    const QString whole = key + u"*=UTF-8''"_qs + encoded;
    if (whole.size() <= longestParameterRun)
        return whole;
    // A piece holds whole characters: readers that decode each piece on its own then see no broken UTF-8.
    const QStringList pieces = chunks(encoded, [](const QString &text, qsizetype i) {
        if (text[i] != u'%')
            return qsizetype(1);
        const uint lead = QStringView(text).mid(i + 1, 2).toUInt(nullptr, 16);
        return lead >= 0xF0 ? qsizetype(12) : lead >= 0xE0 ? qsizetype(9) : lead >= 0xC0 ? qsizetype(6) : qsizetype(3);
    });
    QStringList parts;
    for (qsizetype k = 0; k < pieces.size(); ++k)
        parts.append(u"%1*%2*=%3%4"_qs.arg(key).arg(k).arg(k == 0 ? u"UTF-8''"_qs : QString(), pieces[k]));
    return parts.join(u"; "_qs);
}

QByteArray filePart(const QString &mixedBoundary, const Attachment &attachment, const QByteArray &bytes)
{
    const QString filename = withoutControls(attachment.filename);
    const bool isAscii = std::all_of(filename.cbegin(), filename.cend(), [](QChar c) { return c.unicode() <= 0x7F; });
    const bool needsEncoding = !isAscii || filename.contains(u'"');
    // RFC 2047 section 5 forbids encoded words inside a quoted string, and strict readers flag them as damage,
    // so a non-ASCII name is written in the RFC 2231 form in both fields.
    const QString nameParameter =
        isAscii ? plainParameter(u"name"_qs, filename) : extendedParameter(u"name"_qs, filename);
    const QString fileParameter =
        needsEncoding ? extendedParameter(u"filename"_qs, filename) : plainParameter(u"filename"_qs, filename);
    const QString mimeType = withoutControls(attachment.mimeType);

    QByteArray part;
    part += "--" + mixedBoundary.toUtf8() + crlf;
    part += field(u"Content-Type"_qs,
                  (mimeType.isEmpty() ? u"application/octet-stream"_qs : mimeType) + u"; "_qs + nameParameter)
            + crlf;
    part += field(u"Content-Disposition"_qs,
                  (attachment.isInline ? u"inline"_qs : u"attachment"_qs) + u"; "_qs + fileParameter)
            + crlf;
    if (attachment.contentID)
        part += field(u"Content-ID"_qs, u"<"_qs + withoutControls(*attachment.contentID) + u">"_qs) + crlf;
    part += "Content-Transfer-Encoding: base64" + crlf + crlf;
    const QByteArray base64 = bytes.toBase64();
    for (qsizetype i = 0; i < base64.size(); i += base64LineLength)
        part += base64.mid(i, base64LineLength) + crlf;
    return part;
}

QByteArray alternativeParts(const QString &boundary, const OutgoingMessage &message)
{
    const QByteArray dashes = "--" + boundary.toUtf8();
    QByteArray body;
    body += dashes + crlf;
    body += "Content-Type: text/plain; charset=utf-8" + crlf;
    body += "Content-Transfer-Encoding: quoted-printable" + crlf + crlf;
    body += TransferEncoding::encodeQuotedPrintable(message.text) + crlf;
    body += dashes + crlf;
    body += "Content-Type: text/html; charset=utf-8" + crlf;
    body += "Content-Transfer-Encoding: quoted-printable" + crlf + crlf;
    body += TransferEncoding::encodeQuotedPrintable(message.html) + crlf;
    body += dashes + "--" + crlf;
    return body;
}

QString multipartType(const QString &subtype, const QString &boundary)
{
    return u"multipart/"_qs + subtype + u"; boundary=\""_qs + boundary + u"\""_qs;
}

} // namespace

namespace MIMEBuilder {

QString newMessageID(const MailAddress &from)
{
    QString domain = from.domain();
    // The domain goes into a header: one that could not stand inside angle brackets is not used.
    const bool usable = std::none_of(domain.cbegin(), domain.cend(), [](QChar c) {
        return isControl(c) || isSpaceOrBreak(c) || c == u'<' || c == u'>';
    });
    if (domain.isEmpty() || !usable)
        domain = QString::fromUtf16(fallbackDomain);
    return Uuid::make().toLower() + u"@"_qs + domain;
}

std::optional<QString> messageIDOf(const OutgoingMessage &message, const QString &messageID)
{
    // The id fixed at queueing wins, so a retried delivery keeps it.
    std::optional<QString> id = message.messageID ? messageIDHeader(*message.messageID) : std::nullopt;
    if (!id)
        id = messageIDHeader(messageID);
    if (!id)
        return std::nullopt;
    return id->mid(1, id->size() - 2);
}

QByteArray build(const OutgoingMessage &message, const QString &messageID,
                 const QList<std::pair<Attachment, QByteArray>> &attachmentsData, bool includeBcc,
                 std::optional<double> date)
{
    QList<QByteArray> fields;
    fields.append(field(u"From"_qs, headerSafe(message.from).headerValue()));
    if (!message.to.isEmpty())
        fields.append(field(u"To"_qs, addressList(message.to)));
    if (!message.cc.isEmpty())
        fields.append(field(u"Cc"_qs, addressList(message.cc)));
    if (includeBcc && !message.bcc.isEmpty())
        fields.append(field(u"Bcc"_qs, addressList(message.bcc)));
    fields.append(field(u"Subject"_qs, MIMEWords::encodeIfNeeded(message.subject, false)));
    fields.append(field(u"Date"_qs, MailDate::rfc2822(date.value_or(Timestamp::now()))));

    const std::optional<QString> id = messageIDOf(message, messageID);
    fields.append(field(u"Message-ID"_qs, u"<"_qs + id.value_or(newMessageID(message.from)) + u">"_qs));

    if (message.inReplyTo) {
        if (const auto parent = messageIDHeader(*message.inReplyTo))
            fields.append(field(u"In-Reply-To"_qs, *parent));
    }
    QStringList references;
    for (const QString &reference : message.references) {
        if (const auto value = messageIDHeader(reference))
            references.append(*value);
    }
    if (!references.isEmpty())
        fields.append(field(u"References"_qs, references.join(u' ')));
    fields.append("MIME-Version: 1.0");

    std::optional<QByteArray> seed;
    if (date) {
        seed = QByteArray::number(*date, 'g', 17) + '\n' + messageID.toUtf8() + '\n' + message.subject.toUtf8() + '\n'
            + message.text.toUtf8() + '\n' + message.html.toUtf8();
    }
    const QString alternative = newBoundary(u"alt-"_qs, seed);
    QByteArray body;
    if (attachmentsData.isEmpty()) {
        fields.append(field(u"Content-Type"_qs, multipartType(u"alternative"_qs, alternative)));
        body = alternativeParts(alternative, message);
    } else {
        const QString mixed = newBoundary(u"mix-"_qs, seed);
        fields.append(field(u"Content-Type"_qs, multipartType(u"mixed"_qs, mixed)));
        body += "--" + mixed.toUtf8() + crlf;
        body += field(u"Content-Type"_qs, multipartType(u"alternative"_qs, alternative)) + crlf + crlf;
        body += alternativeParts(alternative, message);
        for (const auto &[attachment, bytes] : attachmentsData)
            body += filePart(mixed, attachment, bytes);
        body += "--" + mixed.toUtf8() + "--" + crlf;
    }

    QByteArray out;
    for (const QByteArray &line : fields)
        out += line + crlf;
    out += crlf;
    out += body;
    return out;
}

} // namespace MIMEBuilder
