/*
 * Converts DropItem rows into nested maps for a QML menu and resolves a chosen position back to a
 * row. script stores the rows and then builds the maps from that stored copy, so every path it
 * hands out indexes m_rows. choose walks the same indices, so a path only means something against
 * the rows of the most recent script call.
 */
#include "CardMenuRows.h"

#include <QVariantMap>

namespace {

QString kindName(DropItem::Kind kind)
{
    switch (kind) {
    case DropItem::Kind::action: return u"action"_qs;
    case DropItem::Kind::header: return u"header"_qs;
    case DropItem::Kind::divider: return u"divider"_qs;
    case DropItem::Kind::submenu: return u"submenu"_qs;
    case DropItem::Kind::back: return u"back"_qs;
    }
    // Reached only for a value outside the enumeration's cases.
    return u"action"_qs;
}

QVariantList rowsOf(const QList<DropItem> &rows, const QVariantList &parent)
{
    QVariantList out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const DropItem &row = rows.at(i);
        // A row's path is its parent's path plus its own index: the third child of the second
        // top-level row gets [1, 2].
        QVariantList path = parent;
        path.append(int(i));
        QVariantMap map{{u"kind"_qs, kindName(row.kind)},
                        {u"title"_qs, row.title},
                        {u"checked"_qs, row.checked},
                        {u"destructive"_qs, row.destructive},
                        {u"enabled"_qs, row.enabled},
                        {u"path"_qs, path}};
        if (row.detail)
            map.insert(u"detail"_qs, *row.detail);
        if (row.glyph) {
            switch (row.glyph->type) {
            case DropItem::Glyph::Type::icon: map.insert(u"icon"_qs, row.glyph->name); break;
            case DropItem::Glyph::Type::symbol: map.insert(u"symbol"_qs, row.glyph->name); break;
            case DropItem::Glyph::Type::flag: map.insert(u"flag"_qs, row.glyph->name); break;
            case DropItem::Glyph::Type::swatch:
                // A swatch glyph with no colour still gets the key, holding an empty value.
                map.insert(u"swatch"_qs, row.glyph->swatch ? QVariant(*row.glyph->swatch) : QVariant());
                break;
            // An AI provider glyph adds no key to the map.
            case DropItem::Glyph::Type::aiProvider: break;
            }
        }
        if (row.kind == DropItem::Kind::submenu)
            map.insert(u"children"_qs, rowsOf(row.children, path));
        out.append(map);
    }
    return out;
}

} // namespace

QVariantList CardMenuRows::script(QList<DropItem> rows)
{
    m_rows = std::move(rows);
    return rowsOf(m_rows, {});
}

bool CardMenuRows::choose(const QList<int> &path) const
{
    // Each index steps into the chosen row's children; an index out of range at any level returns
    // false and runs nothing.
    const QList<DropItem> *level = &m_rows;
    const DropItem *row = nullptr;
    for (int index : path) {
        if (!level || index < 0 || index >= level->size())
            return false;
        row = &level->at(index);
        level = &row->children;
    }
    // An empty path leaves row null. Headers, dividers, submenus, disabled rows and rows with no
    // action all return false.
    if (!row || row->kind != DropItem::Kind::action || !row->enabled || !row->action)
        return false;
    row->action();
    return true;
}
