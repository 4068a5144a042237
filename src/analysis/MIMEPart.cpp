#include "MIMEPart.h"

#include "Charset.h"
#include "HeaderValue.h"
#include "MIMEWords.h"
#include "TransferEncoding.h"

MIMEPart::MIMEPart(HeaderBlock headerBlock, QByteArray body)
    : headers(std::move(headerBlock))
    , rawBody(std::move(body))
{
    const std::optional<QString> type = headers.value(u"Content-Type");
    HeaderValue typeValue = HeaderValue::parse(type);
    contentType = typeValue.value.isEmpty() ? u"text/plain"_qs : std::move(typeValue.value);
    params = std::move(typeValue.params);

    const std::optional<QString> dispositionField = headers.value(u"Content-Disposition");
    HeaderValue dispositionValue = HeaderValue::parse(dispositionField);
    disposition = std::move(dispositionValue.value);
    dispositionParams = std::move(dispositionValue.params);

    transferEncoding = headers.value(u"Content-Transfer-Encoding");
}

std::optional<QString> MIMEPart::filename() const
{
    auto it = dispositionParams.constFind(u"filename"_qs);
    if (it == dispositionParams.constEnd()) {
        it = params.constFind(u"name"_qs);
        if (it == params.constEnd())
            return std::nullopt;
    }
    return MIMEWords::decode(it.value());
}

QByteArray MIMEPart::decodedBody() const
{
    return TransferEncoding::decode(rawBody, transferEncoding.value_or(QString()));
}

QString MIMEPart::text() const
{
    return Charset::decode(decodedBody(), params.value(u"charset"_qs));
}

bool MIMEPart::isAttachment() const
{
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
