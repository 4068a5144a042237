#include "AppIcon.h"

#include "AppMark.h"
#include "SoftShadow.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void AppIcon::paint(QPainter &painter, qreal side)
{
    const qreal s = side;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The tile leaves 9 % of the side around it for the shadow; the corner radius is measured
    // against the full side, not the tile's.
    const QRectF tile(0.09 * s, 0.09 * s, 0.82 * s, 0.82 * s);
    QPainterPath shape;
    shape.addRoundedRect(tile, 0.225 * s, 0.225 * s);
    SoftShadow::paint(painter, shape, QColor(0, 0, 0, qRound(0.22 * 255)), 0.02 * s, QPointF(0, 0.012 * s));
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, QColor(74, 139, 255));
    fill.setColorAt(1, QColor(28, 85, 219));
    painter.fillPath(shape, fill);
    AppMark::paint(painter, tile);
    painter.restore();
}

QImage AppIcon::image(qreal size)
{
    const int pixels = qRound(size * 2);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    paint(painter, size);
    return image;
}

QList<AppIcon::IconsetFile> AppIcon::iconsetFiles()
{
    QList<IconsetFile> files;
    for (int base : {16, 32, 128, 256, 512}) {
        const QString stem = u"icon_%1x%1"_qs.arg(base);
        files.append({stem + u".png"_qs, base});
        files.append({stem + u"@2x.png"_qs, base * 2});
    }
    return files;
}

void AppIcon::writeIconset(const QString &folder)
{
    QDir().mkpath(folder);
    for (const IconsetFile &file : iconsetFiles()) {
        // The 2x files are drawn at their full pixel size, not scaled up from the base size.
        QImage image(file.pixels, file.pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paint(painter, file.pixels);
        }
        image.save(folder + u'/' + file.name, "PNG");
    }
}
