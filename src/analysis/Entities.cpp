/*
 * Turns the name inside an HTML character reference into text. A fixed table of named entities is
 * tried first, matched in any letter case; otherwise "#" or "#x" numbers are read as decimal or
 * hexadecimal. Numbers are built in 64 bits and dropped once they pass 32 bits, then dropped again
 * past U+10FFFF or inside the surrogate range, so every numeric result is one scalar value. Some
 * names map to an empty string, which still counts as found.
 */
#include "Entities.h"

#include "UnicodeText.h"

namespace {

QHash<QString, QString> makeTable()
{
    // The space entities become an ordinary space: the text is for reading and searching, not for layout.
    return {
        {u"nbsp"_qs, u" "_qs},         {u"amp"_qs, u"&"_qs},          {u"lt"_qs, u"<"_qs},
        {u"gt"_qs, u">"_qs},           {u"quot"_qs, u"\""_qs},        {u"apos"_qs, u"'"_qs},
        {u"#39"_qs, u"'"_qs},          {u"zwnj"_qs, QString()},       {u"zwj"_qs, QString()},
        {u"rsquo"_qs, u"\u2019"_qs},   {u"lsquo"_qs, u"\u2018"_qs},   {u"rdquo"_qs, u"\u201D"_qs},
        {u"ldquo"_qs, u"\u201C"_qs},   {u"mdash"_qs, u"\u2014"_qs},   {u"ndash"_qs, u"\u2013"_qs},
        {u"hellip"_qs, u"\u2026"_qs},  {u"copy"_qs, u"\u00A9"_qs},    {u"reg"_qs, u"\u00AE"_qs},
        {u"trade"_qs, u"\u2122"_qs},   {u"bull"_qs, u"\u2022"_qs},    {u"middot"_qs, u"\u00B7"_qs},
        {u"euro"_qs, u"\u20AC"_qs},    {u"pound"_qs, u"\u00A3"_qs},   {u"yen"_qs, u"\u00A5"_qs},
        {u"laquo"_qs, u"\u00AB"_qs},   {u"raquo"_qs, u"\u00BB"_qs},   {u"shy"_qs, QString()},
        {u"ensp"_qs, u" "_qs},         {u"emsp"_qs, u" "_qs},         {u"thinsp"_qs, u" "_qs},
        {u"times"_qs, u"\u00D7"_qs},   {u"deg"_qs, u"\u00B0"_qs},     {u"rarr"_qs, u"\u2192"_qs},
        {u"larr"_qs, u"\u2190"_qs},
    };
}

// -1 for anything that is not a hex digit or is not below `base`, e.g. 'a' in base 10 gives 10,
// hence -1.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

// The whole of `digits` as an unsigned 32-bit number in `base`; nothing when empty, malformed or too large.
std::optional<quint32> readNumber(QStringView digits, int base)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        // The value is below 2^32 before each step, so multiplying by at most 16 cannot overflow
        // 64 bits.
        value = value * quint64(base) + quint64(digit);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return quint32(value);
}

std::optional<QString> scalarText(std::optional<quint32> code)
{
    if (!code || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF))
        return std::nullopt;
    const char32_t scalar = *code;
    return QString::fromUcs4(&scalar, 1);
}

} // namespace

namespace Entities {

const QHash<QString, QString> &named()
{
    // Built on the first call.
    static const QHash<QString, QString> table = makeTable();
    return table;
}

std::optional<QString> decode(QStringView name)
{
    // Table keys are lower-case, so "AMP" finds "amp".
    const auto hit = named().constFind(UnicodeText::lowercased(name));
    if (hit != named().constEnd())
        return hit.value();
    if (name.startsWith(u"#x") || name.startsWith(u"#X"))
        return scalarText(readNumber(name.mid(2), 16));
    // "#65" gives "A"; "#x110000" is read but refused here as past U+10FFFF.
    if (name.startsWith(u'#'))
        return scalarText(readNumber(name.mid(1), 10));
    return std::nullopt;
}

} // namespace Entities
