/*
 * Maps each folder role to its display title and icon name, looked up by the role's position among
 * the cases.
 */
#include "FolderRole.h"

namespace {
// Both arrays take their size from the case count and follow `FolderRole`'s case order, so the
// role passed in must be a declared case.
constexpr std::array<std::u16string_view, enumCaseCount<FolderRole>()> folderRoleTitles{
    u"Inbox", u"Sent", u"Drafts", u"Archive", u"Spam", u"Trash", u"All Mail", u"Starred", u"Snoozed", u"Folder"};
constexpr std::array<std::u16string_view, enumCaseCount<FolderRole>()> icons{
    u"archive-02", u"sent", u"mail-edit-01", u"archive-03", u"spam", u"delete-02", u"mail-01", u"star", u"alarm-clock", u"folder-01"};
} // namespace

QString title(FolderRole role)
{
    const std::u16string_view text = folderRoleTitles[enumPosition(role)];
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QString icon(FolderRole role)
{
    const std::u16string_view text = icons[enumPosition(role)];
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}
