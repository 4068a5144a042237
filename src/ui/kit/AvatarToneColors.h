#pragma once

#include "AvatarTone.h"

#include <QColor>
#include <QString>

#include <array>

// How a person's avatar gets its colour: the same key always gives the same tone.
namespace AvatarToneColors {

// A tone fixed for the lower-cased key wins; an empty key is purple; otherwise 32-bit FNV-1a over
// the lower-cased key's UTF-8 bytes, modulo 7.
AvatarTone forKey(const QString &key);

// The lighter (top of the gradient) and the darker colour of a tone; the same in both appearances.
std::array<QColor, 2> colors(AvatarTone tone);

} // namespace AvatarToneColors
