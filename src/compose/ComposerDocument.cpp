/*
 * Loads only images from data: URLs, decoding the part after the first comma as base64 or
 * percent-encoded bytes; any other resource, or bytes that are not an image, give an empty
 * QVariant.
 */
#include "ComposerDocument.h"

#include <QImage>
#include <QUrl>

QVariant ComposerDocument::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource || name.scheme().compare(u"data"_qs, Qt::CaseInsensitive) != 0)
        return {};
    // RFC 2397: data:[<mediatype>][;base64],<data>
    const QString path = name.toString(QUrl::FullyEncoded).mid(5);
    const qsizetype comma = path.indexOf(u',');
    if (comma < 0)
        return {};
    const QByteArray payload = path.mid(comma + 1).toLatin1();
    const bool base64 = path.left(comma).endsWith(u";base64"_qs, Qt::CaseInsensitive);
    const QImage image = QImage::fromData(base64 ? QByteArray::fromBase64(QByteArray::fromPercentEncoding(payload))
                                                 : QByteArray::fromPercentEncoding(payload));
    if (image.isNull())
        return {};
    return image;
}
