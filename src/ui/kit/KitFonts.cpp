#include "KitFonts.h"

#include <QFont>
#include <QGuiApplication>

namespace KitFonts {

QString interfaceFamily()
{
    return u"Inter"_qs;
}

QString roundedFamily()
{
    return u"Quicksand"_qs;
}

void setRounded(bool rounded)
{
    // The face the application had before the setting first applied, whichever that was.
    static const QFont standard = QGuiApplication::font();
    QFont font = standard;
    if (rounded) {
        font.setFamilies({roundedFamily()});
        QFont::insertSubstitution(roundedFamily(), u"Noto Color Emoji"_qs);
    }
    if (font != QGuiApplication::font())
        QGuiApplication::setFont(font);
}

void install()
{
    // Without the substitution, emoji come from Noto Sans Symbols2 as monochrome outlines and skin
    // tones draw as separate squares.
    for (const QString &family : {interfaceFamily(), u"Noto Sans"_qs, u"Sans Serif"_qs})
        QFont::insertSubstitution(family, u"Noto Color Emoji"_qs);
    QFont font(interfaceFamily());
    font.setPixelSize(13);
    QGuiApplication::setFont(font);
}

} // namespace KitFonts
