#pragma once

#include <QHash>
#include <QString>

// The seven colour tones of sender avatars.
enum class AvatarTone { blue, indigo, purple, pink, orange, teal, green };

namespace AvatarTones {

// Tones fixed for particular senders (lower-cased addresses), looked up before a tone is derived
// from the key. Main thread only; empty at start.
QHash<QString, AvatarTone> &fixed();

} // namespace AvatarTones
