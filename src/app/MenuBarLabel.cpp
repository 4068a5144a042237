#include "MenuBarLabel.h"

#include "IconImage.h"
#include "KitFonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// More digits than this no longer fit a tray icon's corner.
constexpr int largestShown = 99;

} // namespace

namespace MenuBarLabel {

QImage image(int unread, const QColor &ink, int side)
{
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    IconImage::paint(painter, QRectF(0, 0, side, side), u"mail-01"_qs, ink, 1);
    if (unread < 1) {
        painter.end();
        return picture;
    }

    const QString count = unread > largestShown ? QString::number(largestShown) + u'+' : QString::number(unread);
    QFont font(KitFonts::interfaceFamily());
    font.setPixelSize(std::max(1, int(side * 0.42)));
    font.setWeight(QFont::Bold);
    const QFontMetricsF metrics(font);
    const double height = side * 0.55;
    const double width = std::min<double>(side, std::max(height, metrics.horizontalAdvance(count) + height * 0.5));
    const QRectF pill(side - width, side - height, width, height);
    QPainterPath shape;
    shape.addRoundedRect(pill, height / 2, height / 2);
    // The pill stands clear of the envelope's lines beneath it.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(shape, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(shape, ink);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(pill, Qt::AlignCenter, count);
    painter.end();
    return picture;
}

QString toolTip(int unread)
{
    return unread < 1 ? u"Wrenfield"_qs : u"Wrenfield \u00b7 "_qs + QString::number(unread) + u" unread"_qs;
}

} // namespace MenuBarLabel
