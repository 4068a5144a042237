/*
 * Holds the sidebar's flat row list and serves it to the views as a list model, one role per drawn
 * property. setRows swaps in a newly built list and turns the difference into remove, insert and
 * data-change notices. row() lets C++ find a row by key, and data() turns the enums and optional
 * fields into the strings, numbers and empty values the views bind to.
 */
#include "SidebarRowModel.h"

#include "SidebarText.h"

// Keeps the longest run of matching keys at the start and at the end, and treats everything
// between as removed from the old list and inserted from the new. Example: old keys a b c d and
// new keys a x d give prefix 1 and suffix 1, so b and c are removed at 1 and x is inserted at 1. A
// row that only moved is removed and reinserted, together with every row between.
void SidebarRowModel::setRows(QList<SidebarRowData> rows)
{
    const qsizetype oldSize = m_rows.size();
    const qsizetype newSize = rows.size();
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && m_rows.at(prefix).key == rows.at(prefix).key)
        ++prefix;
    // The bounds stop the suffix at the prefix, so no row is counted twice. With identical key
    // lists the prefix takes every row and the suffix stays 0.
    qsizetype suffix = 0;
    while (suffix < oldSize - prefix && suffix < newSize - prefix
           && m_rows.at(oldSize - 1 - suffix).key == rows.at(newSize - 1 - suffix).key)
        ++suffix;

    // Rows kept by key may still differ in title, count or selection. Their new-list positions are
    // collected here and announced once the list has been replaced.
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < prefix; ++i) {
        if (!(m_rows.at(i) == rows.at(i)))
            changed.append(i);
    }
    for (qsizetype i = 0; i < suffix; ++i) {
        if (!(m_rows.at(oldSize - 1 - i) == rows.at(newSize - 1 - i)))
            changed.append(newSize - 1 - i);
    }
    const qsizetype removed = oldSize - prefix - suffix;
    const qsizetype inserted = newSize - prefix - suffix;
    if (removed > 0) {
        beginRemoveRows({}, int(prefix), int(prefix + removed - 1));
        m_rows.remove(prefix, removed);
        endRemoveRows();
    }
    // Inserting the middle rows one by one keeps m_rows at the length the views expect between
    // beginInsertRows and endInsertRows.
    if (inserted > 0) {
        beginInsertRows({}, int(prefix), int(prefix + inserted - 1));
        for (qsizetype i = 0; i < inserted; ++i)
            m_rows.insert(prefix + i, rows.at(prefix + i));
        endInsertRows();
    }
    // Replacing the whole list brings the kept prefix and suffix rows up to date; until here they
    // still held their old data.
    m_rows = std::move(rows);
    for (qsizetype i : std::as_const(changed))
        emit dataChanged(index(int(i)), index(int(i)));
}

// A linear search that returns null for an unknown key. The pointer points into m_rows and is only
// good until the next setRows.
const SidebarRowData *SidebarRowModel::row(const QString &key) const
{
    for (const SidebarRowData &row : m_rows) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

int SidebarRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SidebarRowData &row = m_rows.at(index.row());
    using Kind = SidebarRowData::Kind;
    using Chevron = SidebarRowData::Chevron;
    switch (Role(role)) {
    case KindRole: {
        // Indexed by the Kind value, so the table must list the kinds in the enum's order. The
        // menu and command tables below work the same way, with an empty entry for none.
        static const char *const kinds[] = {"head", "mailbox", "action", "tool", "signIn", "focusedHeader", "newLabel", "spacer", "divider"};
        return QString::fromLatin1(kinds[int(row.kind)]);
    }
    case KeyRole: return row.key;
    case GapAboveRole: return row.gapAbove;
    case RowHeightRole: return row.height;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case IconRole: return row.icon;
    case TooltipRole: return row.tooltip;
    case IconColorRole: return row.iconColor ? QVariant(*row.iconColor) : QVariant();
    case CountTextRole:
        // A missing, zero or negative count gives empty text. Otherwise a rail tile's small badge
        // comes first, then a coloured count as a badge, else the plain number.
        if (!row.count || *row.count < 1)
            return QString();
        if (row.smallBadge)
            return SidebarText::smallBadge(*row.count);
        return row.countColor ? SidebarText::badge(*row.count) : QString::number(*row.count);
    case CountColorRole: return row.countColor ? QVariant(*row.countColor) : QVariant();
    case SelectedRole: return row.selected;
    case ChevronRole: return row.chevron == Chevron::none ? QString() : row.chevron == Chevron::up ? u"up"_qs : u"down"_qs;
    case ChevronHelpRole:
        return row.chevron == Chevron::none ? QString() : SidebarText::chevronHelp(row.chevron == Chevron::up, row.strongTitle);
    case IndentRole: return row.indent;
    // Only mailbox rows accept drops.
    case DropsRole: return row.kind == Kind::mailbox;
    case MiddleTruncateRole: return row.middleTruncate;
    case QuietChevronRole: return row.quietChevron;
    case StrongTitleRole: return row.strongTitle;
    case MenuRole: {
        static const char *const menus[] = {"", "smartBox", "label", "smartFolder", "account"};
        return QString::fromLatin1(menus[int(row.menu)]);
    }
    case CommandRole: {
        static const char *const commands[] = {"", "addAccount", "newLabel", "newSmartFolder"};
        return QString::fromLatin1(commands[int(row.command)]);
    }
    case AccountIDRole: return row.accountID;
    case TintRole: return row.tint;
    case ProviderRole: return row.provider;
    case AvatarSizeRole: return row.avatarSize;
    case SectionRole: return row.section;
    case CollapsedRole: return row.collapsed;
    case WorkingRole: return row.working;
    }
    return {};
}

QHash<int, QByteArray> SidebarRowModel::roleNames() const
{
    // Fields without a role here, such as selection, tool, dropLabel, collapsible and smallBadge,
    // reach C++ only through rows() and row().
    return {{KindRole, "kind"},
            {KeyRole, "key"},
            {GapAboveRole, "gapAbove"},
            {RowHeightRole, "rowHeight"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {IconRole, "icon"},
            {TooltipRole, "tooltip"},
            {IconColorRole, "iconColor"},
            {CountTextRole, "countText"},
            {CountColorRole, "countColor"},
            {SelectedRole, "selected"},
            {ChevronRole, "chevron"},
            {ChevronHelpRole, "chevronHelp"},
            {IndentRole, "indent"},
            {DropsRole, "drops"},
            {MiddleTruncateRole, "middleTruncate"},
            {QuietChevronRole, "quietChevron"},
            {StrongTitleRole, "strongTitle"},
            {MenuRole, "menu"},
            {CommandRole, "command"},
            {AccountIDRole, "accountID"},
            {TintRole, "tint"},
            {ProviderRole, "provider"},
            {AvatarSizeRole, "avatarSize"},
            {SectionRole, "section"},
            {CollapsedRole, "collapsed"},
            {WorkingRole, "working"}};
}
