#pragma once

#include <QString>

// The interface's font families: Inter for text, Noto Color Emoji substituted for emoji.
namespace KitFonts {

QString interfaceFamily();
// The rounded face of the rounded-text setting: Quicksand (Debian's fonts-quicksand).
QString roundedFamily();

// Sets the application font and the emoji substitutions; call once after the GUI application exists.
void install();
// Gives the application font the rounded face, or back the face it had before: views made afterwards
// draw in it, and the text of every open window changes face at once.
void setRounded(bool rounded);

} // namespace KitFonts
