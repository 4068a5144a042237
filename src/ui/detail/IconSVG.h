#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// Icons of the icon set as inline SVG for the reader page.
namespace IconSVG {

// The drawing data of an icon by name: lines of six "|"-separated fields (kind, fill, stroke, width,
// opacity, data); empty for an unknown name. The interface kit's icon set provides it.
using Source = std::function<QString(QStringView name)>;

// An svg of class `cls`, `size` square on the 24-unit box, one element per usable line of the data.
QString svg(const Source &source, QStringView name, double size, QStringView cls);

} // namespace IconSVG
