/*
 * Turns groups of values into a picker's menu rows, with a divider between groups and each row
 * titled, detailed and marked through the options' functions. Each row is checked when its value
 * equals the selection, and choosing it calls choose with that value.
 */
#include "DropPicker.h"

namespace DropPicker {

QList<DropItem> rows(const QList<QVariantList> &groups, const QVariant &selection, const Options &options,
                     const std::function<void(const QVariant &)> &choose)
{
    QList<DropItem> result;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0)
            result.append(DropItem::divider());
        for (const QVariant &value : groups[g]) {
            DropItem row{DropItem::Kind::action, options.title(value)};
            row.detail = options.detail(value);
            if (const auto provider = options.aiProvider(value))
                row.glyph = DropItem::Glyph::mark(*provider);
            else if (const auto flag = options.flag(value))
                row.glyph = DropItem::Glyph::flag(*flag);
            row.checked = value == selection;
            // The value is captured by copy, so each row still passes its own value after the loop
            // ends.
            row.action = [choose, value] { choose(value); };
            result.append(row);
        }
    }
    return result;
}

} // namespace DropPicker
