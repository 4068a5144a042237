/*
 * Looks up a provider's display title in a table sized by the case count and indexed by
 * enumPosition, so the entries follow the enum's declaration order.
 */
#include "ProviderKind.h"

namespace {
constexpr std::array<std::u16string_view, enumCaseCount<ProviderKind>()> providerKindTitles{
    u"Gmail", u"Outlook", u"Microsoft 365", u"iCloud", u"Yahoo", u"AOL", u"Fastmail", u"Zoho", u"Proton Mail", u"Any IMAP"};
} // namespace

QString title(ProviderKind provider)
{
    const std::u16string_view text = providerKindTitles[enumPosition(provider)];
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}
