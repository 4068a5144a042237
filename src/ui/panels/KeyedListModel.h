#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <concepts>

// A list model whose rows carry an id (`rowID`, unique in one list). A new list is applied by id:
// rows that stay are updated in place (and announced when they differ), the others inserted,
// moved or removed, so a view keeps what it shows of each row: its delegate, focus and caret.
template <typename Row>
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }

protected:
    virtual QString rowID(const Row &row) const = 0;

    // Returns whether the number of rows changed.
    bool setRows(const QList<Row> &rows)
    {
        const qsizetype before = m_rows.size();
        for (qsizetype k = 0; k < rows.size(); ++k) {
            const QString id = rowID(rows[k]);
            qsizetype found = k;
            while (found < m_rows.size() && rowID(m_rows[found]) != id)
                ++found;
            if (found == m_rows.size()) {
                beginInsertRows({}, int(k), int(k));
                m_rows.insert(k, rows[k]);
                endInsertRows();
                continue;
            }
            if (found != k) {
                beginMoveRows({}, int(found), int(found), {}, int(k));
                m_rows.move(found, k);
                endMoveRows();
            }
            if (!same(m_rows[k], rows[k])) {
                m_rows[k] = rows[k];
                emit dataChanged(index(int(k)), index(int(k)));
            }
        }
        if (m_rows.size() > rows.size()) {
            beginRemoveRows({}, int(rows.size()), int(m_rows.size() - 1));
            m_rows.resize(rows.size());
            endRemoveRows();
        }
        return m_rows.size() != before;
    }

    // A list with no rows in common to keep: the view makes every row afresh.
    void resetRows(const QList<Row> &rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

    // Every row again, for a change of what the rows show beside their own data (the selection).
    void refreshAll(const QList<int> &roles)
    {
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size() - 1)), roles);
    }

    // The row at a view's position, or null.
    const Row *at(const QModelIndex &position) const
    {
        return position.isValid() && position.row() < m_rows.size() ? &m_rows[position.row()] : nullptr;
    }

private:
    // Rows that cannot be compared are announced again each time.
    static bool same(const Row &a, const Row &b)
    {
        if constexpr (std::equality_comparable<Row>)
            return a == b;
        else
            return false;
    }

    QList<Row> m_rows;
};
