#include "AvatarToneColors.h"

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
    return AvatarTone(hash % 7);
}

std::array<QColor, 2> colors(AvatarTone tone)
{
    static const std::array<std::array<QColor, 2>, 7> table{{
        {QColor(55, 147, 255), QColor(10, 111, 224)},
        {QColor(116, 114, 240), QColor(78, 76, 211)},
        {QColor(201, 121, 244), QColor(165, 72, 218)},
        {QColor(255, 90, 121), QColor(229, 45, 82)},
        {QColor(255, 174, 51), QColor(240, 140, 0)},
        {QColor(99, 213, 234), QColor(47, 181, 207)},
        {QColor(79, 219, 113), QColor(39, 184, 76)},
    }};
    return table[size_t(tone)];
}

} // namespace AvatarToneColors
