/*
 * Checks DropItem::tidy, DropModel's keyboard highlight and type-ahead, and DropMetrics sizing,
 * all without a window. Rows come from row(), which gives each one a no-op action so it can be
 * chosen. The navigation model is reused for the size and submenu checks. A separate 60-row model
 * checks that the card is held to the room given. The written() overloads format sizes and
 * optional indices for failure messages.
 */
#include "DeepTest.h"

#include "DropMetrics.h"
#include "DropModel.h"

namespace {

// One decimal place per dimension, for example "(170.0, 148.0)".
QString written(const QSizeF &size)
{
    return u"(%1, %2)"_qs.arg(size.width(), 0, 'f', 1).arg(size.height(), 0, 'f', 1);
}

// Writes a present index as "Optional(4)" and an empty one as "nil".
QString written(std::optional<int> index)
{
    return index ? u"Optional(%1)"_qs.arg(*index) : u"nil"_qs;
}

// enabled defaults to true; Beta is the one row built with false, and the navigation checks expect
// it to be skipped.
DropItem row(DropItem::Kind kind, const QString &title, bool enabled = true)
{
    DropItem item{kind, title};
    item.enabled = enabled;
    item.action = [] {};
    return item;
}

// The platform's standard blue.
const QColor accent(0, 122, 255);

} // namespace

// The application's own drop-down menus, without a window: tidying, the keyboard highlight,
// type-ahead and the card's size for short, long and nested lists. The translation-language list's
// size joins when the language table lands.
void DeepTest::dropdowns()
{
    using Kind = DropItem::Kind;
    // Expected: leading, trailing and doubled dividers go, as do the headers "Empty" and
    // "Nothing", which have no row beneath them; the ten items reduce to A, -, Show, B.
    const QList<DropItem> stray{DropItem::divider(), row(Kind::header, u"Empty"_qs), DropItem::divider(),
                                row(Kind::action, u"A"_qs), DropItem::divider(), DropItem::divider(),
                                row(Kind::header, u"Show"_qs), row(Kind::action, u"B"_qs),
                                row(Kind::header, u"Nothing"_qs), DropItem::divider()};
    QStringList tidied;
    for (const DropItem &item : DropItem::tidy(stray))
        tidied.append(item.kind == Kind::divider ? u"-"_qs : item.title);
    check(u"Dropdowns drop stray lines and empty headers"_qs,
          tidied == QStringList{u"A"_qs, u"-"_qs, u"Show"_qs, u"B"_qs}, [=] { return tidied.join(u' '); });

    DropItem more = row(Kind::submenu, u"More"_qs);
    // The submenu holds one block containing the single row "Inner".
    more.children = DropBuilder::buildBlock({{row(Kind::action, u"Inner"_qs)}});
    const QList<DropItem> navigation{row(Kind::header, u"Show"_qs), row(Kind::action, u"Alpha"_qs),
                                     row(Kind::action, u"Beta"_qs, false), DropItem::divider(),
                                     row(Kind::action, u"Gamma"_qs), more};
    // Indices: 0 Show (header), 1 Alpha, 2 Beta (disabled), 3 divider, 4 Gamma, 5 More (submenu).
    DropModel nav(navigation, 0, accent, false);
    const auto highlight = [&nav] { return written(nav.highlighted()); };
    nav.move(1);
    check(u"↓ starts on the first row"_qs, nav.highlighted() == 1, highlight);
    nav.move(1);
    // From 1, Beta at 2 and the divider at 3 are passed over, landing on 4.
    check(u"↓ skips a row that can't be chosen and the line"_qs, nav.highlighted() == 4, highlight);
    nav.move(1);
    // 4 goes to 5, then wraps past the header at 0 to 1.
    nav.move(1);
    check(u"↓ wraps round, past the header"_qs, nav.highlighted() == 1, highlight);
    // Going up from 1 wraps to the last choosable row, 5.
    nav.move(-1);
    check(u"↑ wraps to the last row"_qs, nav.highlighted() == 5, highlight);
    // Lower-case "g" must reach Gamma at 4, so type-ahead ignores case.
    nav.typeAhead(u"g"_qs);
    check(u"Typing a name finds its row"_qs, nav.highlighted() == 4, highlight);

    // The expected height of 148 is allowed half a point either way; 0 is the minimum width passed
    // in.
    const QSizeF navSize = DropMetrics::size(nav.currentRows(), 0);
    check(u"A dropdown's height adds up its rows"_qs, qAbs(navSize.height() - 148) < 0.5, [=] { return written(navSize); });
    check(u"A dropdown is at least its smallest width"_qs, navSize.width() >= 170, [=] { return written(navSize); });

    // Two hundred "W"s would be far wider than the 380 cap the check allows.
    const QSizeF longRow = DropMetrics::size({row(Kind::action, QString(200, u'W'))}, 0);
    check(u"A long row doesn't make it wider than the screen allows"_qs, longRow.width() <= 380,
          [=] { return written(longRow); });

    QList<DropItem> longList;
    for (int i = 0; i < 60; ++i)
        longList.append(row(Kind::action, u"Row "_qs + QString::number(i)));
    // With room of 300, the model's size must be exactly 300 while the rows' own height exceeds
    // 300, which shows the list scrolls.
    DropModel tall(longList, 0, accent, false);
    tall.setPlacement(false, false, 300);
    check(u"A long list is held to the room there is, and scrolls"_qs,
          tall.size().height() == 300 && DropMetrics::size(tall.currentRows(), tall.minWidth()).height() > 300,
          [&tall] { return written(tall.size()); });

    // largest() must be at least as wide as the top-level rows, so a submenu shown inside it has
    // room.
    check(u"Its window fits the widest submenu"_qs,
          DropMetrics::size(nav.currentRows(), 0).width() <= nav.largest().width());
}
