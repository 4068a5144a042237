/*
 * Serves symbol images to QML. The id is split at '?' into a symbol name and a query carrying
 * colour and line weight, and SymbolMap paints the symbol into a new transparent image of the
 * requested size.
 */
#include "SymbolImageProvider.h"

#include "SymbolMap.h"

#include <QPainter>
#include <QUrlQuery>

SymbolImageProvider::SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // Without a '?', indexOf gives −1, left(−1) keeps the whole id, and the query is empty.
    const qsizetype question = id.indexOf(u'?');
    const QString name = id.left(question);
    const QUrlQuery query(question < 0 ? QString() : id.mid(question + 1));
    // Fully decoded, so a colour sent as %23rrggbb reaches QColor with its '#'. A missing or
    // unparsable colour paints black.
    QColor color(query.queryItemValue(u"color"_qs, QUrl::FullyDecoded));
    if (!color.isValid())
        color = Qt::black;
    bool ok = false;
    double weight = query.queryItemValue(u"weight"_qs).toDouble(&ok);
    // A missing, non-numeric, zero or negative weight draws at 1.
    if (!ok || weight <= 0)
        weight = 1;
    // An invalid requested size, or one with a zero width or height, falls back to 16×16.
    const QSize side = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(16, 16);
    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SymbolMap::paint(painter, QRectF(QPointF(), side), name, color, weight);
    // Painting is ended before the image is returned, so the image is complete when the caller
    // gets it.
    painter.end();
    if (size)
        *size = side;
    return image;
}
