#pragma once

#include <QColor>

// The welcome scene's colours, written as 0xRRGGBB with an opacity.
namespace SceneColour {

inline QColor rgb(QRgb value, double opacity = 1)
{
    QColor color = QColor::fromRgb(value);
    color.setAlphaF(float(opacity));
    return color;
}

inline QColor white(double opacity)
{
    return rgb(0xFFFFFF, opacity);
}

inline QColor black(double opacity)
{
    return rgb(0x000000, opacity);
}

} // namespace SceneColour
