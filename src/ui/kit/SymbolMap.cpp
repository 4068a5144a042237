/*
 * Maps the platform's symbol names to drawings through one static table. A value either names an
 * icon of the icon set after an "icon:" prefix, or holds newline-separated lines in the icon line
 * format. paint hands the first kind to IconImage::paint, and parses the second line by line into
 * elements for IconImage::paintElements. A name missing from the table draws the fallback drawing.
 * names and contains read only the table, so the fallback itself is never listed.
 */
#include "SymbolMap.h"

#include "IconImage.h"
#include "IconLibrary.h"

#include <QHash>

namespace SymbolMap {

namespace {

// A symbol is an icon of the set ("icon:name") or its own lines in the icon format. Filled
// symbols (".fill") are drawn as their outline: the kit's lines read the same at menu sizes.
const QHash<QString, QString> &table()
{
    // A function-local static, so the table is built once on first use, and C++ makes that first
    // initialisation thread-safe. Several names share one icon, for example "key" and "key.fill",
    // or "bell.badge" and "bell.fill". Entries without the prefix are parsed again on every paint.
    static const QHash<QString, QString> map{
        // Icons of the set.
        {u"alarm.fill"_qs, u"icon:alarm-clock"_qs},
        {u"arrow.clockwise"_qs, u"icon:refresh"_qs},
        {u"arrow.up.right"_qs, u"icon:arrow-move-up-right"_qs},
        {u"arrowshape.turn.up.left"_qs, u"icon:reply"_qs},
        {u"arrowshape.turn.up.left.fill"_qs, u"icon:reply"_qs},
        {u"archivebox"_qs, u"icon:archive-03"_qs},
        {u"at"_qs, u"icon:at"_qs},
        {u"bell.badge"_qs, u"icon:notification-01"_qs},
        {u"bell.fill"_qs, u"icon:notification-01"_qs},
        {u"bold"_qs, u"icon:text-bold"_qs},
        {u"bubble.left.and.bubble.right"_qs, u"icon:bubble-chat"_qs},
        {u"character.bubble.fill"_qs, u"icon:translate"_qs},
        {u"checklist"_qs, u"icon:check-list"_qs},
        {u"checkmark"_qs, u"icon:tick-02"_qs},
        {u"chevron.down"_qs, u"icon:arrow-down-01"_qs},
        {u"chevron.left"_qs, u"icon:arrow-left-01"_qs},
        {u"chevron.right"_qs, u"icon:arrow-right-01"_qs},
        {u"circle"_qs, u"icon:circle"_qs},
        {u"clock.fill"_qs, u"icon:clock-01"_qs},
        {u"ellipsis"_qs, u"icon:more-horizontal"_qs},
        {u"envelope.open.fill"_qs, u"icon:mail-open-01"_qs},
        {u"exclamationmark.circle"_qs, u"icon:alert-circle"_qs},
        {u"italic"_qs, u"icon:text-italic"_qs},
        {u"key"_qs, u"icon:key-01"_qs},
        {u"key.fill"_qs, u"icon:key-01"_qs},
        {u"link"_qs, u"icon:link-01"_qs},
        {u"list.bullet"_qs, u"icon:left-to-right-list-bullet"_qs},
        {u"list.number"_qs, u"icon:left-to-right-list-number"_qs},
        {u"lock.fill"_qs, u"icon:lock-key"_qs},
        {u"magnifyingglass"_qs, u"icon:search-01"_qs},
        {u"megaphone"_qs, u"icon:megaphone-01"_qs},
        {u"paintpalette"_qs, u"icon:paint-board"_qs},
        {u"paperclip"_qs, u"icon:attachment-01"_qs},
        {u"paperplane.fill"_qs, u"icon:mail-send-01"_qs},
        {u"person.2"_qs, u"icon:user-group"_qs},
        {u"person.crop.circle"_qs, u"icon:user-circle"_qs},
        {u"person.crop.circle.badge.plus"_qs, u"icon:user-add-01"_qs},
        {u"photo"_qs, u"icon:image-01"_qs},
        {u"plus"_qs, u"icon:plus-sign"_qs},
        {u"sparkles"_qs, u"icon:sparkles"_qs},
        {u"strikethrough"_qs, u"icon:text-strikethrough"_qs},
        {u"sun.max"_qs, u"icon:sun-03"_qs},
        {u"textformat"_qs, u"icon:text-font"_qs},
        {u"tray.2"_qs, u"icon:archive-02"_qs},
        {u"tray.fill"_qs, u"icon:inbox"_qs},
        {u"tray.full.fill"_qs, u"icon:inbox-unread"_qs},
        {u"underline"_qs, u"icon:text-underline"_qs},
        {u"xmark"_qs, u"icon:cancel-01"_qs},
        // Drawings of their own. The filled symbols are solid shapes: the tick of the filled circle is
        // cut out of its disc (one path, filled even-odd), so the ground shows through it.
        {u"checkmark.circle.fill"_qs, u"p|1|0|0|1|M12 2.5A9.5 9.5 0 1 1 12 21.5A9.5 9.5 0 1 1 12 2.5Z"
                                      "M7.8 11.7L10.5 14.5L16.2 8.3L17.8 9.8L10.5 17.6L6.2 13.3Z"_qs},
        {u"star.fill"_qs, u"p|1|1|1.5|1|M12 2.8L14.8 8.5L21.1 9.4L16.5 13.8L17.6 20.1L12 17.1L6.4 20.1L7.5 13.8"
                          "L2.9 9.4L9.2 8.5Z"_qs},
        {u"chevron.up.chevron.down"_qs, u"p|0|1|1.8|1|M8 9L12 5L16 9M8 15L12 19L16 15"_qs},
        {u"circle.slash"_qs, u"c|0|1|1.5|1|12 12 8.5\np|0|1|1.5|1|M6 18L18 6"_qs},
        {u"circle.lefthalf.filled"_qs, u"c|0|1|1.5|1|12 12 8.5\np|1|1|1.5|1|M12 3.5C7.3 3.5 3.5 7.3 3.5 12C3.5 16.7 7.3 20.5 12 20.5Z"_qs},
        {u"eraser"_qs, u"p|0|1|1.5|1|M9 20L3.5 14.5L13.5 4.5L20.5 11.5L12 20H21M8.5 9.5L15.5 16.5"_qs},
        {u"hand.raised.fill"_qs, u"p|0|1|1.5|1|M8 12V5.5C8 4.7 8.7 4 9.5 4C10.3 4 11 4.7 11 5.5V11M11 10V4.5C11 3.7 11.7 3 12.5 3C13.3 3 14 3.7 14 4.5V11M14 10V5.5C14 4.7 14.7 4 15.5 4C16.3 4 17 4.7 17 5.5V14C17 18 14.5 21 11 21C8.5 21 7 19.5 5.5 17L3.8 14C3.4 13.3 3.6 12.4 4.3 12C5 11.6 5.8 11.8 6.3 12.4L8 14.5"_qs},
        {u"highlighter"_qs, u"p|0|1|1.5|1|M15 3L21 9L12 18H8V14ZM8 18L5 21H3"_qs},
        {u"lock.shield"_qs, u"p|0|1|1.5|1|M12 3L19.5 6V11.5C19.5 16 16.3 19.8 12 21C7.7 19.8 4.5 16 4.5 11.5V6Z\nr|0|1|1.5|1|9 11.5 6 4.5 1\np|0|1|1.5|1|M10.2 11.5V10C10.2 9 11 8.2 12 8.2C13 8.2 13.8 9 13.8 10V11.5"_qs},
        {u"minus"_qs, u"p|0|1|1.5|1|M5 12H19"_qs},
        {u"number"_qs, u"p|0|1|1.5|1|M10 4L8 20M16 4L14 20M4.5 9H20M4 15H19.5"_qs},
        {u"keyboard"_qs, u"r|0|1|1.5|1|2.5 5.5 19 13 2.5\np|0|1|1.5|1|M6.5 9.5H7M10 9.5H10.5M13.5 9.5H14M17 9.5H17.5M8 14.5H16"_qs},
        {u"command"_qs, u"p|0|1|1.5|1|M9 9V6.5A2.5 2.5 0 1 0 6.5 9H17.5A2.5 2.5 0 1 0 15 6.5V17.5A2.5 2.5 0 1 0 17.5 15H6.5A2.5 2.5 0 1 0 9 17.5Z"_qs},
        {u"airplane"_qs, u"p|0|1|1.5|1|M12 2.5C11.2 2.5 10.6 3.2 10.6 4V9.2L3.5 13.4V15.4L10.6 13.2V18L8.6 19.5V21"
                         "L12 20.1L15.4 21V19.5L13.4 18V13.2L20.5 15.4V13.4L13.4 9.2V4C13.4 3.2 12.8 2.5 12 2.5Z"_qs},
        {u"newspaper"_qs, u"p|0|1|1.5|1|M17 20H5C3.9 20 3 19.1 3 18V5C3 4.4 3.4 4 4 4H16C16.6 4 17 4.4 17 5V18"
                          "C17 19.1 17.9 20 19 20C20.1 20 21 19.1 21 18V9H17\np|0|1|1.5|1|M7 8.5H13M7 12H13M7 15.5H10.5"_qs},
        {u"receipt"_qs, u"p|0|1|1.5|1|M5.5 3H18.5V21L16.3 19.5L14.2 21L12 19.5L9.8 21L7.7 19.5L5.5 21Z\n"
                        "p|0|1|1.5|1|M9 8H15M9 11.5H15M9 15H12.5"_qs},
        {u"person.crop.circle.badge.checkmark"_qs, u"c|0|1|1.5|1|10 8 4\np|0|1|1.5|1|M3 20C4 16.5 6.8 14.5 10 14.5C11.5 14.5 12.8 14.9 14 15.6\np|0|1|1.5|1|M15 18L17.5 20.5L22 15.5"_qs},
        {u"rectangle.split.3x1"_qs, u"r|0|1|1.5|1|2.5 5 19 14 2\np|0|1|1.5|1|M8.8 5V19M15.2 5V19"_qs},
        {u"shield.lefthalf.filled"_qs, u"p|0|1|1.5|1|M12 3L19.5 6V11.5C19.5 16 16.3 19.8 12 21C7.7 19.8 4.5 16 4.5 11.5V6Z\np|1|0|1.5|1|M12 3V21C7.7 19.8 4.5 16 4.5 11.5V6Z"_qs},
        {u"slider.horizontal.3"_qs, u"p|0|1|1.5|1|M4 6H20M4 12H20M4 18H20\nc|0|1|1.5|1|9 6 1.8\nc|0|1|1.5|1|15 12 1.8\nc|0|1|1.5|1|7 18 1.8"_qs},
        {u"text.alignleft"_qs, u"p|0|1|1.5|1|M4 6H20M4 10H14M4 14H20M4 18H14"_qs},
        {u"text.aligncenter"_qs, u"p|0|1|1.5|1|M4 6H20M7 10H17M4 14H20M7 18H17"_qs},
        {u"text.alignright"_qs, u"p|0|1|1.5|1|M4 6H20M10 10H20M4 14H20M10 18H20"_qs},
        {u"text.quote"_qs, u"p|0|1|1.5|1|M4 5V19M8 7H20M8 12H20M8 17H16"_qs},
        {u"textformat.size"_qs, u"p|0|1|1.5|1|M3 19L8.5 5L14 19M5 14H12M14.5 19L18 10.5L21.5 19M15.6 16.5H20.4"_qs},
        // A maker's logo is not ours to draw: a neutral chip mark stands in.
        {u"apple.logo"_qs, u"r|0|1|1.5|1|5 5 14 14 3.5\nc|0|1|1.5|1|12 12 2.5"_qs},
    };
    return map;
}

// Drawn for any name the table lacks. It is in the same line format as the table's own drawings
// and goes through the same parsing path.
const QString fallback = u"r|0|1|1.5|0.6|5 5 14 14 3.5\np|0|1|2|0.6|M9 12H9.01M12 12H12.01M15 12H15.01"_qs;

} // namespace

QStringList names()
{
    // QHash keys come in no defined order; sorting gives callers the same alphabetical list on
    // every call.
    QStringList all = table().keys();
    all.sort();
    return all;
}

bool contains(const QString &name)
{
    // An exact, case-sensitive key match. A name answered false still paints, but as the fallback.
    return table().contains(name);
}

void paint(QPainter &painter, const QRectF &box, const QString &name, const QColor &color, double weight)
{
    // value() with a default, so an unknown name yields the fallback drawing rather than an empty
    // string.
    const QString drawing = table().value(name, fallback);
    if (drawing.startsWith(u"icon:")) {
        // mid(5) drops the five characters of "icon:", so "icon:refresh" paints the set's
        // "refresh" icon.
        IconImage::paint(painter, box, drawing.mid(5), color, weight);
        return;
    }
    QList<IconElement> elements;
    // Each newline-separated line is one element. A line that parseLine rejects gives no value and
    // is skipped, so a drawing keeps its other lines, and a drawing with no valid line paints no
    // elements.
    for (const QString &line : drawing.split(u'\n')) {
        if (auto element = IconLibrary::parseLine(line))
            elements.append(std::move(*element));
    }
    // All elements are painted together, with the same box, colour and weight.
    IconImage::paintElements(painter, box, elements, color, weight);
}

} // namespace SymbolMap
