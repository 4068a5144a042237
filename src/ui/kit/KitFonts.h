#pragma once

#include <QString>

// The interface's font families: Inter for text, Noto Color Emoji substituted for emoji.
namespace KitFonts {

QString interfaceFamily();

// Sets the application font and the emoji substitutions; call once after the GUI application exists.
void install();

} // namespace KitFonts
