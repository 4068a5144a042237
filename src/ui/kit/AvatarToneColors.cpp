/*
 * Turns a key into one of seven tones and a tone into its two gradient colours. The key is
 * lower-cased before any lookup, so "Ada@X" and "ada@x" share a tone.
 */
#include "AvatarToneColors.h"

#include "ColorPairTable.h"

namespace AvatarToneColors {

AvatarTone forKey(const QString &key)
{
    const QString lower = key.toLower();
    const auto fixed = AvatarTones::fixed().constFind(lower);
    if (fixed != AvatarTones::fixed().cend())
        return *fixed;
    if (lower.isEmpty())
        return AvatarTone::purple;
    quint32 hash = 0x811C9DC5u;
    for (const char byte : lower.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    // The remainder picks a tone by its position in the enumeration, which matches the seven rows
    // of the table below.
    return AvatarTone(hash % 7);
}

std::array<QColor, 2> colors(AvatarTone tone)
{
    static constexpr ColorPairTable<AvatarTone, 7> table({{
        {0x3793FF, 0x0A6FE0},
        {0x7472F0, 0x4E4CD3},
        {0xC979F4, 0xA548DA},
        {0xFF5A79, 0xE52D52},
        {0xFFAE33, 0xF08C00},
        {0x63D5EA, 0x2FB5CF},
        {0x4FDB71, 0x27B84C},
    }});
    // A tone outside the table takes its first row.
    return table[tone];
}

} // namespace AvatarToneColors
