/*
 * Renders a named icon as an inline SVG string: svg opens a 24-unit viewBox, fetches the icon's
 * text from the source and splits it into lines of "|"-separated fields, and element turns each
 * line with six or more fields into one path, circle, ellipse or rect, or into nothing.
 */
#include "IconSVG.h"

#include "HTMLText.h"

#include <QStringList>

namespace {

QString element(const QStringList &fields)
{
    const QString &kind = fields[0];
    const QString &data = fields[5];
    // The paint uses currentColor, so the icon takes the CSS text colour around it. A stroke is
    // added only when field 2 is "1", with its width escaped from field 3.
    QString paint = fields[1] == u"1" ? u" fill=\"currentColor\""_qs : u" fill=\"none\""_qs;
    if (fields[2] == u"1")
        paint += u" stroke=\"currentColor\" stroke-width=\""_qs + HTMLText::escape(fields[3])
                 + u"\" stroke-linecap=\"round\" stroke-linejoin=\"round\""_qs;
    const QStringList numbers = data.split(u' ', Qt::SkipEmptyParts);
    auto number = [&](int i) { return HTMLText::escape(numbers[i]); };
    if (kind == u"p")
        return u"<path d=\""_qs + HTMLText::escape(data) + u'"' + paint + u"/>"_qs;
    if (kind == u"c" && numbers.size() >= 3)
        return u"<circle cx=\"%1\" cy=\"%2\" r=\"%3\""_qs.arg(number(0), number(1), number(2)) + paint + u"/>"_qs;
    if (kind == u"e" && numbers.size() >= 4)
        return u"<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\""_qs.arg(number(0), number(1), number(2), number(3))
               + paint + u"/>"_qs;
    // The fifth number, when present, is the corner radius: "2 3 20 18" gives rx="0", while "2 3
    // 20 18 4" gives rx="4".
    if (kind == u"r" && numbers.size() >= 4)
        return u"<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\""_qs.arg(
                   number(0), number(1), number(2), number(3), numbers.size() >= 5 ? number(4) : u"0"_qs)
               + paint + u"/>"_qs;
    return QString();
}

} // namespace

namespace IconSVG {

QString svg(const Source &source, QStringView name, double size, QStringView cls)
{
    // The size is truncated, not rounded: 15.7 gives width and height 15.
    const int whole = int(size);
    QString out = u"<svg class=\"%1\" width=\"%2\" height=\"%2\" viewBox=\"0 0 24 24\" fill=\"none\" aria-hidden=\"true\">"_qs
                      .arg(HTMLText::escape(cls))
                      .arg(whole);
    const QString data = source ? source(name) : QString();
    for (QStringView line : QStringView(data).split(u'\n')) {
        const QStringList fields = line.toString().split(u'|');
        if (fields.size() >= 6)
            out += element(fields);
    }
    return out + u"</svg>"_qs;
}

} // namespace IconSVG
