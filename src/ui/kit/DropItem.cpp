#include "DropItem.h"

QList<DropItem> DropItem::tidy(const QList<DropItem> &items)
{
    QList<DropItem> deep = items;
    for (DropItem &item : deep) {
        if (item.kind == Kind::submenu)
            item.children = tidy(item.children);
    }
    // The header test looks at the next row before any divider goes, so a header followed by a
    // divider goes even when a choosable row comes after that divider.
    QList<DropItem> headed;
    for (qsizetype i = 0; i < deep.size(); ++i) {
        if (deep[i].kind == Kind::header && (i + 1 >= deep.size() || !deep[i + 1].choosable()))
            continue;
        headed.append(deep[i]);
    }
    QList<DropItem> result;
    for (const DropItem &item : headed) {
        if (item.kind == Kind::divider && (result.isEmpty() || result.last().kind == Kind::divider))
            continue;
        result.append(item);
    }
    while (!result.isEmpty() && result.last().kind == Kind::divider)
        result.removeLast();
    return result;
}

namespace DropBuilder {

QList<DropItem> buildBlock(std::initializer_list<QList<DropItem>> parts)
{
    QList<DropItem> rows;
    for (const QList<DropItem> &part : parts)
        rows += part;
    return rows;
}

QList<DropItem> buildArray(const QList<QList<DropItem>> &parts)
{
    QList<DropItem> rows;
    for (const QList<DropItem> &part : parts)
        rows += part;
    return rows;
}

} // namespace DropBuilder
