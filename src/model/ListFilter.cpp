/*
 * Gives each ListFilter its English title, looked up by the case's position in the enum.
 */
#include "ListFilter.h"

namespace {
// Entries follow the enum's case order.
constexpr std::array<std::u16string_view, enumCaseCount<ListFilter>()> listFilterTitles{
    u"All Mail", u"Unread", u"Only with Attachments", u"Needs Reply", u"Waiting", u"Starred"};
} // namespace

QString title(ListFilter filter)
{
    const std::u16string_view text = listFilterTitles[enumPosition(filter)];
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}
