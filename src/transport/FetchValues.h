#pragma once

#include "IMAPValue.h"

#include <QList>
#include <QString>

#include <utility>

// The items of one FETCH response, in the order the server sent them. A response holds a handful of
// items and a large FETCH makes one record per message, so a list searched in order costs far less
// than a hash table built and freed for every message.
class FetchValues {
public:
    using Item = std::pair<QString, IMAPValue>;

    // A repeated name is kept too and wins over the earlier one, so a response of many items is never
    // searched while it is read.
    void insert(const QString &name, IMAPValue value) { m_items.append({name, std::move(value)}); }
    bool contains(QStringView name) const { return find(name) != nullptr; }
    // The value of the last item of that name, or none.
    const IMAPValue *find(QStringView name) const;
    // The item's value, or a default value when it is missing.
    IMAPValue value(QStringView name) const;
    qsizetype size() const { return m_items.size(); }
    QList<Item>::const_iterator begin() const { return m_items.cbegin(); }
    QList<Item>::const_iterator end() const { return m_items.cend(); }

private:
    QList<Item> m_items;
};
