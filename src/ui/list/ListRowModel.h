#pragma once

#include "ListRowData.h"
#include "LocaleCalendar.h"
#include "MailStore.h"
#include "StoreClock.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <span>
#include <vector>

// The message rows for the list view. A new list is diffed against the shown one by message id: rows
// that stay keep their place in the view (with their data brought up to date), rows that went are
// removed, new ones inserted and reordered ones moved, so a sync pass never resets the view and the
// scroll position and the current row survive it.
class ListRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ListCard")

public:
    enum Role {
        IDRole = Qt::UserRole + 1,
        SectionRole,
        SelectedRole,
        SeparatorRole,
        SubjectRole,
        SenderRole,
        PreviewRole,
        DateRole,
        UnreadRole,
        CountRole,
        FlaggedRole,
        PinnedRole,
        SnoozedRole,
        // { title, icon, symbol, color, tooltip } per chip of the second line.
        ChipsRole,
        // { shortName, ink, tooltip } or nothing.
        AccountTagRole,
        // { shown, emphasised, color, tooltip } of the standard row's account bar.
        BarRole,
        // "selection", "unread" or "".
        BackgroundRole,
        CodeRole,
        LinkRole,
        // The newest message's sender, for the avatar.
        FromNameRole,
        FromEmailRole,
        // The newest message's own read and needs-reply state, which the hover buttons show.
        SeenRole,
        NeedsReplyRole,
        AttachmentsRole,
        // The unread tint of the light palette.
        BarColorRole,
        // The wide row's chips, as ChipsRole.
        WideChipsRole,
    };

    // A changed stretch of the list longer than this (rows on either side) is replaced by removing and
    // inserting it rather than searched for moves, which costs the product of both lengths.
    static constexpr qsizetype maxMoveSearch = 1024;

    ListRowModel(const MailStore &store, std::shared_ptr<StoreClock> clock, QObject *parent = nullptr);

    // `flags` holds one entry per item. Rows that stay are compared and copied only when they changed, so
    // a long list with one change costs a walk over it, not a copy of it.
    void setRows(const QList<ListItem> &items, const QList<ListRowData::Flags> &flags);
    // The store's changes to its rows since the ones shown, `items` being the rows after the last of them:
    // rows are taken out and put in as the changes say, and the rows they touched, and the rows above those
    // (their line), are brought up to `items` with the flags `flagsAt` gives for an index of `items`. The
    // other rows are not looked at. False when the rows then are not as many as `items`: the changes did
    // not start from the rows shown, which a full setRows puts right.
    bool replay(std::span<const RowEdit> edits, const QList<ListItem> &items,
                const std::function<ListRowData::Flags(qsizetype)> &flagsAt);
    // A copy of the rows, in order.
    QList<ListRowData> rows() const;
    // The row's index, or -1.
    int indexOf(const QString &id) const;
    const ListRowData &row(qsizetype index) const { return *m_rows[size_t(index)]; }
    // New flags for one row, telling the view when they differ.
    void setFlags(qsizetype index, const ListRowData::Flags &flags);
    // The date texts depend on the day: a new day or another calendar redraws every row's date.
    void setCalendar(LocaleCalendar calendar);
    void refreshDates();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // Brings the row at `index` up to the item and its flags, telling the view when it changed.
    void update(qsizetype index, const ListItem &item, const ListRowData::Flags &flags);
    void replaceMiddle(qsizetype from, qsizetype oldCount, const QList<ListItem> &items,
                       const QList<ListRowData::Flags> &flags, qsizetype newCount);
    void reorderMiddle(qsizetype from, qsizetype oldCount, const QList<ListItem> &items,
                       const QList<ListRowData::Flags> &flags, qsizetype newCount);
    void removeRun(qsizetype first, qsizetype last);
    // Puts the items from `first` to `last` in at their own indices, in one insertion.
    void insertRun(qsizetype first, qsizetype last, const QList<ListItem> &items, const QList<ListRowData::Flags> &flags);

    const MailStore &m_store;
    std::shared_ptr<StoreClock> m_clock;
    LocaleCalendar m_calendar;
    // Held by pointer so that inserting near the top of a long list shifts pointers, not whole rows.
    std::vector<std::unique_ptr<ListRowData>> m_rows;
};
