/*
 * Turns a QML array of plain row objects into DropItem rows. rows walks the array by its length,
 * skips entries that are not objects or whose kind is unknown, fills each field from the property
 * of the same name, and recurses into children with the same guard. kindOf, textOf and glyphOf
 * each read single properties, and throughout, undefined and null both count as absent.
 */
#include "DropItemScript.h"

#include "EnumCases.h"

#include <QColor>

namespace {

// A missing kind means action; any other value must match one of the five names exactly after
// toString, so "Divider" with a capital gives nullopt and the caller drops the row.
std::optional<DropItem::Kind> kindOf(const QJSValue &value)
{
    if (value.isUndefined() || value.isNull())
        return DropItem::Kind::action;
    static const QHash<QString, DropItem::Kind> kinds = {
        {u"action"_qs, DropItem::Kind::action}, {u"header"_qs, DropItem::Kind::header},
        {u"divider"_qs, DropItem::Kind::divider}, {u"submenu"_qs, DropItem::Kind::submenu},
        {u"back"_qs, DropItem::Kind::back}};
    const auto found = kinds.constFind(value.toString());
    return found == kinds.cend() ? std::nullopt : std::optional(*found);
}

// Any present value is converted with toString, so a number 3 becomes the text "3" rather than
// being treated as absent.
std::optional<QString> textOf(const QJSValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// The glyph properties are tried in a fixed order (icon, symbol, flag, provider, swatch) and the
// first present one wins, so a row with both icon and symbol shows the icon.
std::optional<DropItem::Glyph> glyphOf(const QJSValue &row)
{
    if (const auto name = textOf(row.property(u"icon"_qs)))
        return DropItem::Glyph::icon(*name);
    if (const auto name = textOf(row.property(u"symbol"_qs)))
        return DropItem::Glyph::symbol(*name);
    if (const auto text = textOf(row.property(u"flag"_qs)))
        return DropItem::Glyph::flag(*text);
    if (const auto raw = textOf(row.property(u"provider"_qs))) {
        if (const auto provider = enumFromRawValue<AIProvider>(*raw))
            return DropItem::Glyph::mark(*provider);
        // A provider text that is not a known raw value gives no glyph at all; it does not fall
        // through to a swatch.
        return std::nullopt;
    }
    // hasProperty rather than textOf, because a swatch set to null must still give a swatch glyph
    // (the "no colour" sign), while an absent swatch gives none.
    if (row.hasProperty(u"swatch"_qs)) {
        const QJSValue swatch = row.property(u"swatch"_qs);
        if (swatch.isNull() || swatch.isUndefined())
            return DropItem::Glyph::colour(std::nullopt);
        // Strings are parsed as colour names; other values go through QVariant so a QML color
        // converts. An unreadable text gives an invalid colour and so the "no colour" sign.
        const QColor colour = swatch.isString() ? QColor(swatch.toString()) : swatch.toVariant().value<QColor>();
        return DropItem::Glyph::colour(colour.isValid() ? std::optional(colour) : std::nullopt);
    }
    return std::nullopt;
}

} // namespace

namespace DropItemScript {

QList<DropItem> rows(const QJSValue &array, const std::function<bool()> &guard)
{
    QList<DropItem> result;
    if (!array.isArray())
        return result;
    const int count = array.property(u"length"_qs).toInt();
    for (int i = 0; i < count; ++i) {
        const QJSValue row = array.property(quint32(i));
        // Skipped entries leave no row behind, so the positions of later rows shift down by one.
        if (!row.isObject())
            continue;
        const auto kind = kindOf(row.property(u"kind"_qs));
        if (!kind)
            continue;
        DropItem item{*kind, textOf(row.property(u"title"_qs)).value_or(QString())};
        item.detail = textOf(row.property(u"detail"_qs));
        item.glyph = glyphOf(row);
        item.checked = row.property(u"checked"_qs).toBool();
        item.destructive = row.property(u"destructive"_qs).toBool();
        const QJSValue enabled = row.property(u"enabled"_qs);
        // Only an undefined enabled counts as true; null or false disables the row.
        item.enabled = enabled.isUndefined() || enabled.toBool();
        item.shortcut = textOf(row.property(u"shortcut"_qs));
        const QJSValue action = row.property(u"action"_qs);
        if (action.isCallable()) {
            // The lambda holds its own copies of the function and the guard, so it can run after
            // this call returns; an empty guard lets the action always run.
            item.action = [action, guard] {
                if (!guard || guard())
                    QJSValue(action).call();
            };
        }
        // A missing or non-array children gives an empty list. Any kind may carry children, but
        // only submenu rows are opened by the model.
        item.children = rows(row.property(u"children"_qs), guard);
        result.append(item);
    }
    return result;
}

} // namespace DropItemScript
