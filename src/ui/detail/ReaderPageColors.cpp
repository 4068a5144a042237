/*
 * Renders the page palette as CSS colour strings and joins them, behind "d" or "l" for darkness,
 * into one key string.
 */
#include "ReaderPageColors.h"

#include <cmath>

QString ReaderPageColors::hexString(const QColor &colour)
{
    const QColor rgb = colour.isValid() ? colour.toRgb() : QColor(Qt::black);
    const double r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF(), a = rgb.alphaF();
    // Translucent channels are truncated and opaque ones rounded: red 0.5 gives 127 in rgba() but
    // 80 in hex.
    if (a < 0.999)
        return QString::asprintf("rgba(%d,%d,%d,%.3f)", int(r * 255), int(g * 255), int(b * 255), a);
    return QString::asprintf("#%02X%02X%02X", int(std::lround(r * 255)), int(std::lround(g * 255)),
                             int(std::lround(b * 255)));
}

QString ReaderPageColors::key() const
{
    QString key = isDark ? u"d"_qs : u"l"_qs;
    for (const QColor *colour : {&text, &text2, &text3, &hair, &outline, &pill, &pillText, &card, &selection})
        key += hexString(*colour);
    return key;
}
