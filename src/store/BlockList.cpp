#include "BlockList.h"

#include "UnicodeText.h"

#include <algorithm>

std::optional<QString> BlockList::entryFor(const QString &address, bool wholeDomain)
{
    const QString lowered = UnicodeText::qtLowered(address);
    if (lowered.trimmed().isEmpty())
        return std::nullopt;
    if (!wholeDomain)
        return lowered;
    // "@" and the part after the last "@"; a bare domain stands for itself.
    const QStringList pieces = lowered.split(u'@', Qt::SkipEmptyParts);
    QString entry = u"@"_qs + (pieces.isEmpty() ? lowered : pieces.last());
    // An argument of at signs alone names no domain.
    if (entry.mid(1).contains(u'@'))
        return std::nullopt;
    return entry;
}

bool BlockList::covers(const QString &entry, const QString &lowered)
{
    return entry.startsWith(u'@') ? lowered.endsWith(entry) : lowered == entry;
}

bool BlockList::covers(const QList<QString> &entries, const QString &lowered)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&lowered](const QString &entry) { return covers(entry, lowered); });
}
