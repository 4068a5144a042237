/*
 * Serves sender pictures to QML as circular images. install() registers one provider per engine.
 * requestImage() looks up the address's picture through SenderPictures::source(), scales it to
 * cover a square and clips it to a circle. It returns a null image when called off the main thread
 * or when no picture exists.
 */
#include "SenderPhotoProvider.h"

#include "SenderPhotos.h"
#include "SenderPictures.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QThread>
#include <QUrl>

SenderPhotoProvider::SenderPhotoProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

void SenderPhotoProvider::install(QQmlEngine &engine)
{
    // Checking first makes a second install on the same engine harmless; the engine owns and
    // deletes the provider.
    if (!engine.imageProvider(u"senderphoto"_qs))
        engine.addImageProvider(u"senderphoto"_qs, new SenderPhotoProvider);
}

QImage SenderPhotoProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // The picture tables belong to the main thread.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return {};
    // Everything from the first '?' on is dropped before percent-decoding, so a query suffix never
    // reaches the address lookup.
    const QString address = QUrl::fromPercentEncoding(id.section(u'?', 0, 0).toUtf8());
    const QImage picture = SenderPictures::source().image(address);
    if (picture.isNull())
        return {};
    // An invalid or empty requested size falls back to 64 by 64.
    const QSize side = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(64, 64);
    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(QPointF(), side));
    painter.setClipPath(circle);
    // Cover scaling fills the square and centres the overflow. A 128 by 64 picture in a 64 by 64
    // square stays 128 by 64 and is drawn from x = -32, and the clip cuts off both sides.
    const QSizeF cover = QSizeF(picture.size()).scaled(side, Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(QPointF((side.width() - cover.width()) / 2, (side.height() - cover.height()) / 2), cover),
                      picture);
    painter.end();
    // The caller may pass null for size.
    if (size)
        *size = side;
    return image;
}
