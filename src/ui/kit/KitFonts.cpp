#include "KitFonts.h"

#include <QFont>
#include <QGuiApplication>

namespace KitFonts {

QString interfaceFamily()
{
    return u"Inter"_qs;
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
