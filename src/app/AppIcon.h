#pragma once

#include <QImage>
#include <QString>

class QPainter;

// The application's icon, drawn at run time: a blue tile with a soft shadow and the product mark on
// top. Deterministic and headless (QPainter into an image), so the install step and the tests can
// render it without a display.
namespace AppIcon {

// Draws the icon into a square of side `side` at the painter's origin.
void paint(QPainter &painter, qreal side);

// The icon rendered at `size` points with two pixels per point (the window icon).
QImage image(qreal size);

// The ten PNG files of an icon set (16 to 512 points, each at scale 1 and 2) into `folder`, made
// with its parents when missing. Nothing is reported: a file that cannot be written is left out.
void writeIconset(const QString &folder);

// The icon set's file names in writing order, with their pixel sizes.
struct IconsetFile {
    QString name;
    int pixels;
};
QList<IconsetFile> iconsetFiles();

} // namespace AppIcon
