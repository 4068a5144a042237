#pragma once

#include "SidebarRowData.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The sidebar's rows for the views. A new list is diffed against the shown one by row key: the
// rows before and after the part that changed stay (with their data updated), so collapsing a
// section or adding a label inserts and removes rows instead of resetting the list.
class SidebarRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SidebarModel")

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        GapAboveRole,
        RowHeightRole,
        TitleRole,
        SubtitleRole,
        IconRole,
        TooltipRole,
        IconColorRole,
        CountTextRole,
        CountColorRole,
        SelectedRole,
        ChevronRole,
        ChevronHelpRole,
        IndentRole,
        DropsRole,
        MiddleTruncateRole,
        QuietChevronRole,
        StrongTitleRole,
        MenuRole,
        CommandRole,
        AccountIDRole,
        TintRole,
        ProviderRole,
        AvatarSizeRole,
        SectionRole,
        CollapsedRole,
        WorkingRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<SidebarRowData> rows);
    const QList<SidebarRowData> &rows() const { return m_rows; }
    const SidebarRowData *row(const QString &key) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<SidebarRowData> m_rows;
};
