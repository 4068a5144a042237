#include "ReaderPageColors.h"

#include <cmath>

ReaderPageColors ReaderPageColors::light()
{
    return {false,
            QColor(23, 23, 23),
            QColor(87, 87, 87),
            QColor(111, 111, 111),
            QColor(237, 237, 237),
            QColor(227, 227, 227),
            QColor(243, 243, 243),
            QColor(92, 92, 92),
            QColor(255, 255, 255),
            QColor(238, 240, 243)};
}

ReaderPageColors ReaderPageColors::dark()
{
    return {true,
            QColor(240, 240, 240),
            QColor(181, 181, 181),
            QColor(142, 142, 142),
            QColor(39, 39, 39),
            QColor(54, 54, 54),
            QColor(40, 40, 40),
            QColor(196, 196, 196),
            QColor(26, 26, 26),
            QColor(44, 44, 44)};
}

QString ReaderPageColors::hexString(const QColor &colour)
{
    const QColor rgb = colour.isValid() ? colour.toRgb() : QColor(Qt::black);
    const double r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF(), a = rgb.alphaF();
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
