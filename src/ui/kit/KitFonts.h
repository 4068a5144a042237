#pragma once

#include <QString>

// The interface's font families: Inter for text, Noto Color Emoji substituted for emoji.
namespace KitFonts {

QString interfaceFamily();
// The rounded face of the rounded-text setting: Quicksand (Debian's fonts-quicksand).
QString roundedFamily();

// Sets the application font and the emoji substitutions; call once after the GUI application exists.
void install();
// Gives the application font the rounded face, or back the face it had before. Text takes the
// application font when it is made, so views made afterwards draw in it.
void setRounded(bool rounded);

} // namespace KitFonts
