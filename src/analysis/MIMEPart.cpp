/*
 * Builds one node of a MIME tree from its header block and raw body slice, deriving content type,
 * parameters, disposition and transfer encoding once in the constructor so that later questions
 * read plain fields. filename, decodedBody and text work from those fields on demand; the two body
 * accessors transfer-decode and fall back to the raw bytes when decoding yields nothing.
 * isAttachment classifies the node from its type, disposition and name parameters alone, without
 * looking at the body.
 */
#include "MIMEPart.h"

#include "Charset.h"
#include "HeaderValue.h"
#include "MIMEWords.h"
#include "TransferEncoding.h"

namespace {

// type "/" subtype, both non-empty.
bool isTypeAndSubtype(QStringView value)
{
    // "text/plain" passes (slash at 4, 5 < 10, no second slash); "text/" fails because nothing
    // follows the slash, "/plain" because the slash is first, and "a/b/c" because of the second
    // slash.
    const qsizetype slash = value.indexOf(u'/');
    return slash > 0 && slash + 1 < value.size() && value.indexOf(u'/', slash + 1) < 0;
}

// Content-Transfer-Encoding as written, empty when missing.
QStringView label(const std::optional<QString> &transferEncoding)
{
    return transferEncoding ? QStringView(*transferEncoding) : QStringView();
}

} // namespace

MIMEPart::MIMEPart(HeaderBlock headerBlock, ByteSlice body, QStringView defaultType)
    : headers(std::move(headerBlock))
    , rawBody(std::move(body))
{
    const std::optional<QString> type = headers.value(u"Content-Type");
    HeaderValue typeValue = HeaderValue::parse(type);
    // A missing or empty type takes the caller's default, but a present and malformed one is
    // always text/plain, so inside a digest a broken Content-Type does not become message/rfc822.
    if (typeValue.value.isEmpty())
        contentType = defaultType.toString();
    else if (!isTypeAndSubtype(typeValue.value))
        contentType = u"text/plain"_qs;
    else
        contentType = std::move(typeValue.value);
    // The parameters are kept even when the type itself was replaced, so a charset on a malformed
    // type still reaches text().
    params = std::move(typeValue.params);

    const std::optional<QString> dispositionField = headers.value(u"Content-Disposition");
    HeaderValue dispositionValue = HeaderValue::parse(dispositionField);
    disposition = std::move(dispositionValue.value);
    dispositionParams = std::move(dispositionValue.params);

    transferEncoding = headers.value(u"Content-Transfer-Encoding");
}

std::optional<QString> MIMEPart::filename() const
{
    // "filename=" with nothing after it names no file; the type's name or the caller's default does.
    for (const QString &value : {dispositionParams.value(u"filename"_qs), params.value(u"name"_qs)}) {
        QString name = MIMEWords::decode(value);
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

QByteArray MIMEPart::decodedBody() const
{
    // When decoding gives no result the raw bytes are returned as they stand.
    if (std::optional<QByteArray> decoded = TransferEncoding::decoded(rawBody.view(), label(transferEncoding)))
        return *std::move(decoded);
    return rawBody.toByteArray();
}

QString MIMEPart::text() const
{
    const QString charset = params.value(u"charset"_qs);
    if (const std::optional<QByteArray> decoded = TransferEncoding::decoded(rawBody.view(), label(transferEncoding)))
        return Charset::decode(*decoded, charset);
    // Read in place, without a copy: the conversion keeps nothing of its input.
    const QByteArrayView body = rawBody.view();
    return Charset::decode(QByteArray::fromRawData(body.data(), body.size()), charset);
}

bool MIMEPart::isAttachment() const
{
    // The order of tests decides: multipart is never an attachment even with "attachment"
    // disposition, and text/plain or text/html with a filename counts only when disposition says
    // attachment. For example application/pdf with no name falls through to the last line and is
    // true, text/calendar with no name is false.
    if (contentType.startsWith(u"multipart/"))
        return false;
    if (disposition == u"attachment")
        return true;
    if (contentType == u"message/rfc822")
        return true;
    // Bodies in plain text or HTML are attachments only when the sender said so.
    if (contentType.startsWith(u"text/plain") || contentType.startsWith(u"text/html"))
        return false;
    if (dispositionParams.contains(u"filename"_qs) || params.contains(u"name"_qs))
        return true;
    return !contentType.startsWith(u"text/");
}
