/*
 * Builds the three row fonts once, on first use, from the interface family, and computes a
 * drop-down page's size from its rows. textWidth uses real font metrics under a GUI application
 * and an estimate otherwise. size adds a fixed height per row kind, sums each row's widths, takes
 * the widest row and then clamps it.
 */
#include "DropMetrics.h"

#include "CommandKeys.h"
#include "KitFonts.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace DropMetrics {

namespace {

QFont font(double pixelSize, QFont::Weight weight)
{
    QFont f(KitFonts::interfaceFamily());
    f.setPixelSize(int(std::lround(pixelSize)));
    // Half-point sizes (11.5) keep their fraction through the point size at 72 dpi.
    if (pixelSize != std::round(pixelSize))
        f.setPointSizeF(pixelSize * 72.0 / 96.0);
    f.setWeight(weight);
    return f;
}

constexpr double minimumWidth = 170;
constexpr double maximumWidth = 380;

} // namespace

const QFont &titleFont()
{
    static const QFont f = font(13, QFont::Normal);
    return f;
}

const QFont &detailFont()
{
    static const QFont f = font(12, QFont::Normal);
    return f;
}

const QFont &headerFont()
{
    static const QFont f = font(11.5, QFont::DemiBold);
    return f;
}

double textWidth(const QString &text, const QFont &f)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::ceil(QFontMetricsF(f).horizontalAdvance(text));
    // The header font has a point size instead of a pixel size, so its em is 8.625 × 96 / 72 =
    // 11.5; "Mail" then estimates to 4 × 0.6 × 11.5 = 27.6, raised to 28.
    const double em = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
    return std::ceil(text.size() * 0.6 * em);
}

QSizeF size(const QList<DropItem> &rows, double minWidth)
{
    // Both flags cover the whole page, so a single checked row widens every choosable row by the
    // check column and the titles stay aligned.
    const bool anyChecked = std::any_of(rows.cbegin(), rows.cend(), [](const DropItem &r) { return r.checked; });
    const bool anyGlyph = std::any_of(rows.cbegin(), rows.cend(), [](const DropItem &r) { return r.glyph.has_value(); });
    double height = 10;
    double widest = 0;
    for (const DropItem &row : rows) {
        switch (row.kind) {
        case DropItem::Kind::header:
            height += 25;
            widest = std::max(widest, textWidth(row.title, headerFont()) + 16);
            break;
        case DropItem::Kind::divider:
            height += 9;
            break;
        case DropItem::Kind::action:
        case DropItem::Kind::submenu:
        case DropItem::Kind::back: {
            height += 26;
            // For example, a title 50 wide, on a page with checks and glyphs, with a shortcut text
            // 40 wide: 50 + 16 + 18 + 24 + 58 = 166, plus 14 gives 180.
            double w = textWidth(row.title, titleFont()) + 16;
            if (anyChecked)
                w += 18;
            if (row.kind == DropItem::Kind::back || anyGlyph)
                w += 24;
            if (row.detail)
                w += textWidth(*row.detail, detailFont()) + 8;
            if (row.shortcut)
                w += textWidth(CommandKeys::text(*row.shortcut), detailFont()) + 18;
            if (row.kind == DropItem::Kind::submenu)
                w += 20;
            widest = std::max(widest, w + 14);
            break;
        }
        }
    }
    // The upper bound is applied last, so widest 180 gives 196, while a minWidth of 400 is still
    // capped at 380. Height is not capped here.
    const double width = std::min(maximumWidth, std::max({minWidth, minimumWidth, widest + 16}));
    return {width, height};
}

} // namespace DropMetrics
