/*
 * Maps each SmartBox to a title, an icon name and a color. Each comes from its own table, sized by
 * the case count and indexed by enumPosition.
 */
#include "SmartBoxInfo.h"

#include <array>
#include <string_view>

namespace {

// All three tables follow SmartBox's declaration order. A missing entry becomes an empty string or
// a zero color rather than a compile error.
constexpr std::array<std::u16string_view, enumCaseCount<SmartBox>()> smartBoxInfoTitles{
    u"Waiting on Others", u"Codes & Links", u"Security", u"Receipts", u"Travel",
    u"Newsletters",       u"Promotions",    u"Social",   u"Updates"};
constexpr std::array<std::u16string_view, enumCaseCount<SmartBox>()> icons{
    u"clock-01",     u"key-01",       u"shield-01",  u"file-02",        u"location-01",
    u"book-open-01", u"megaphone-01", u"user-group", u"notification-01"};
constexpr std::array<std::uint32_t, enumCaseCount<SmartBox>()> colors{
    0xF59E0B, 0x14B8A6, 0x3B82F6, 0x22C55E, 0x0EA5E9, 0x8B5CF6, 0xEC4899, 0x6366F1, 0xF97316};

QString fromView(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

} // namespace

QString title(SmartBox box)
{
    return fromView(smartBoxInfoTitles[enumPosition(box)]);
}

QString icon(SmartBox box)
{
    return fromView(icons[enumPosition(box)]);
}

std::uint32_t color(SmartBox box)
{
    return colors[enumPosition(box)];
}
