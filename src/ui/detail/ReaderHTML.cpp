/*
 * Filters canonical mail HTML with regular expressions. sanitize canonicalises first.
 * filterCanonical then repeats the element removals until a pass changes nothing, turns forms into
 * divs and hands each opening tag to cleanTag. cleanTag walks the attributes: it drops event
 * handlers, formaction and srcdoc, and rewrites a value judged by isDangerous or
 * isDangerousPicture to about:blank#. Both judges work on the value as comparable normalises it,
 * with entities and CSS escapes decoded, controls and blanks stripped, and the text lower-cased.
 */
#include "ReaderHTML.h"

#include "HTMLCanonicaliser.h"
#include "Regex.h"

#include <algorithm>
#include <array>

namespace {

const Regex &tagRegex()
{
    // A tag is "<" and a letter, then quoted runs or characters other than quotes and ">". A ">"
    // inside a quoted value therefore does not end the tag.
    static const Regex regex(uR"(<[a-zA-Z](?:"[^"]*"|'[^']*'|[^'">])*>)"_qs);
    return regex;
}

const Regex &attrRegex()
{
    // Group 1 is the space or "/" before the name, group 2 the name, and group 4 the value with
    // any quotes. The element name follows "<" and so never matches as an attribute.
    static const Regex regex(uR"((\s|/)([^\s"'>/=]+)(\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))?)"_qs);
    return regex;
}

// Markup that only forms once an inner element is cut out ("<scr<script></script>ipt>") needs another
// pass; six bounds the work on hostile nesting while real mail needs one.
constexpr int maxRemovalPasses = 6;

const std::array<Regex, 10> &removals()
{
    // Each paired pattern runs before its bare-tag pattern, so a whole element goes with its
    // content and a lone opening tag is then removed too. The link pattern keeps only tags whose
    // rel value begins with "stylesheet".
    static const std::array<Regex, 10> patterns{
        Regex(uR"(<script[\s\S]*?</script\s*>)"_qs, Regex::CaseInsensitive),
        Regex(uR"(<script[^>]*/?>)"_qs, Regex::CaseInsensitive),
        Regex(uR"(<meta[^>]+http-equiv\s*=\s*["']?refresh[^>]*>)"_qs, Regex::CaseInsensitive),
        Regex(uR"(<base[^>]*>)"_qs, Regex::CaseInsensitive),
        Regex(uR"(<iframe[\s\S]*?</iframe\s*>)"_qs, Regex::CaseInsensitive),
        Regex(uR"(<iframe[^>]*>)"_qs, Regex::CaseInsensitive),
        Regex(uR"(<object[\s\S]*?</object\s*>)"_qs, Regex::CaseInsensitive),
        Regex(uR"(<embed[^>]*>)"_qs, Regex::CaseInsensitive),
        Regex(uR"(<applet[\s\S]*?</applet\s*>)"_qs, Regex::CaseInsensitive),
        Regex(uR"(<link\b(?![^>]*\brel\s*=\s*["']?stylesheet)[^>]*>)"_qs, Regex::CaseInsensitive),
    };
    return patterns;
}

bool isTextAttribute(QStringView name)
{
    static const std::array<QStringView, 8> names{u"alt", u"title", u"aria-label", u"placeholder",
                                                  u"value", u"name", u"id", u"class"};
    // The match is exact and case-sensitive, so callers pass lower-cased names.
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isPictureAttribute(QStringView name)
{
    return name == u"src" || name == u"background" || name == u"poster" || name == u"srcset";
}

// The attributes through which an element shows a picture as an image: a picture shown so, a vector one
// included, runs no script and loads nothing. SVG's <image> names its picture by href (canonical markup
// writes xlink:href so too).
bool showsPicture(QStringView element, QStringView name)
{
    return (element == u"img" && name == u"src") || (element == u"image" && name == u"href");
}

// The element name of an opening tag, lower-cased.
QString elementOf(QStringView tag)
{
    // The scan starts after "<" and stops at the first space, "/" or ">": "<IMG src=x>" gives
    // "img".
    qsizetype end = 1;
    while (end < tag.size() && !tag[end].isSpace() && tag[end] != u'/' && tag[end] != u'>')
        ++end;
    return tag.sliced(1, end - 1).toString().toLower();
}

// An attribute value as it is compared: entities and CSS escapes decoded, controls and blanks dropped,
// lower-cased.
QString comparable(QStringView value)
{
    QStringView unquoted = value;
    // One pair of surrounding quotes is cut off, assuming the closing quote that attrRegex always
    // captures with an opening one.
    if (value.size() > 1 && (value.front() == u'"' || value.front() == u'\''))
        unquoted = value.sliced(1, value.size() - 2);
    QString text = ReaderHTML::decodeEntities(unquoted);
    if (text.contains(u'\\'))
        text = ReaderHTML::decodeCSSEscapes(text);
    // This runs after decoding, so "jav&#x09;ascript:" and "java\tscript:" both compare as
    // "javascript:".
    text.removeIf([](QChar c) { return c.unicode() <= 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); });
    return text.toLower();
}

bool holdsScript(const QString &text)
{
    static const std::array<QStringView, 4> forbidden{u"javascript:", u"vbscript:", u"livescript:", u"expression("};
    return std::any_of(forbidden.begin(), forbidden.end(), [&text](QStringView fragment) { return text.contains(fragment); });
}

bool isUnicodeScalar(quint64 value)
{
    // Surrogate code points and values above U+10FFFF are refused, so fromScalar only ever
    // receives a valid scalar.
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

QString fromScalar(quint64 value)
{
    const char32_t scalar = char32_t(value);
    return QString::fromUcs4(&scalar, 1);
}

// Replaces every match of `regex` in `text` by what `replace` makes of it.
template <typename Replace>
QString replaceMatches(const Regex &regex, QStringView text, Replace replace)
{
    // copied is the end of the last match; the text between matches is copied unchanged.
    QString out;
    qsizetype copied = 0;
    for (const Regex::Match &match : regex.matchAll(text)) {
        out += text.sliced(copied, match.start() - copied);
        out += replace(match);
        copied = match.end();
    }
    out += text.sliced(copied);
    return out;
}

// The textual filter, over canonical markup only.
QString filterCanonical(QStringView html)
{
    QString text = html.toString();
    // Each pass runs all ten removals, and the loop stops as soon as a pass leaves the text
    // unchanged.
    for (int pass = 0; pass < maxRemovalPasses; ++pass) {
        const QString before = text;
        for (const Regex &pattern : removals())
            text = pattern.replaceAll(text, QString());
        if (text == before)
            break;
    }
    static const Regex formStart(uR"(<form\b[^>]*>)"_qs, Regex::CaseInsensitive);
    static const Regex formEnd(uR"(</form\s*>)"_qs, Regex::CaseInsensitive);
    // The form elements themselves go while their content stays visible.
    text = formStart.replaceAll(text, u"<div>"_qs);
    text = formEnd.replaceAll(text, u"</div>"_qs);
    // Closing tags never reach cleanTag, because "/" is not a letter and tagRegex needs one after
    // "<".
    return replaceMatches(tagRegex(), text, [](const Regex::Match &tag) { return ReaderHTML::cleanTag(tag.captured()); });
}

} // namespace

namespace ReaderHTML {

QString sanitize(QStringView html)
{
    return filterCanonical(HTMLCanonicaliser::canonicalise(html));
}

QString cleanTag(QStringView tag)
{
    const QString element = elementOf(tag);
    return replaceMatches(attrRegex(), tag, [&element](const Regex::Match &attribute) {
        const QString name = attribute.captured(2).toLower();
        // An "on…" attribute is removed together with its leading separator, so " onclick=x"
        // leaves nothing behind.
        if (name.startsWith(u"on") || name == u"formaction" || name == u"srcdoc")
            return QString();
        // An attribute without a value has no event-handler form here and stays as written.
        if (attribute.start(4) < 0)
            return attribute.captured();
        const QString value = attribute.captured(4);
        if (showsPicture(element, name) ? !isDangerousPicture(value) : !isDangerous(value, name))
            return attribute.captured();
        // The separator and name are kept and the value is replaced, so src='x' becomes
        // src="about:blank#".
        return attribute.captured(1) + attribute.captured(2) + u"=\"about:blank#\""_qs;
    });
}

bool isDangerous(QStringView value, QStringView name)
{
    // Cases in order: a script word is always refused; a value that is not data: passes; data: in
    // a text attribute passes; data:image/ other than SVG passes only on a picture attribute (src,
    // background, poster, srcset); any other data: is refused. So data:image/png stays on src but
    // not on href.
    const QString text = comparable(value);
    if (holdsScript(text))
        return true;
    if (!text.startsWith(u"data:"))
        return false;
    if (isTextAttribute(name))
        return false;
    if (text.startsWith(u"data:image/") && !text.startsWith(u"data:image/svg"))
        return !isPictureAttribute(name);
    return true;
}

bool isDangerousPicture(QStringView value)
{
    const QString text = comparable(value);
    // In a picture slot any image type passes, SVG included: data:image/svg+xml stays, while
    // data:text/html is refused.
    return holdsScript(text) || (text.startsWith(u"data:") && !text.startsWith(u"data:image/"));
}

QString decodeEntities(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    static const std::array<std::pair<QString, QString>, 8> named{{
        {u"&colon;"_qs, u":"_qs},
        {u"&tab;"_qs, u"\t"_qs},
        {u"&newline;"_qs, u"\n"_qs},
        {u"&lpar;"_qs, u"("_qs},
        {u"&rpar;"_qs, u")"_qs},
        {u"&sol;"_qs, u"/"_qs},
        {u"&bsol;"_qs, u"\\"_qs},
        {u"&amp;"_qs, u"&"_qs},
    }};
    // &amp; is replaced last, so "&amp;colon;" yields the text "&colon;" and not ":".
    QString decoded = text.toString();
    for (const auto &[reference, character] : named)
        decoded.replace(reference, character, Qt::CaseInsensitive);

    // The semicolon is optional, and the case-insensitive x also accepts "&#X6a;". Decimal
    // references take hex digits too, so "&#12a;" fails to parse and is removed.
    static const Regex numeric(uR"(&#(x?)([0-9a-fA-F]+);?)"_qs, Regex::CaseInsensitive);
    return replaceMatches(numeric, decoded, [](const Regex::Match &reference) {
        const bool hex = reference.length(1) > 0;
        bool ok = false;
        const quint64 value = reference.captured(2).toULongLong(&ok, hex ? 16 : 10);
        // An unusable reference is removed, so that its pieces join: "java&#xD800;script:" becomes
        // "javascript:". A NUL from "&#0;" is later dropped by comparable.
        if (!ok || value > 0xFFFFFFFFu || !isUnicodeScalar(value))
            return QString();
        return fromScalar(value);
    });
}

QString decodeCSSEscapes(QStringView text)
{
    // One to six hex digits, plus one optional whitespace terminator as CSS allows: "\6a
    // avascript" becomes "javascript".
    static const Regex escape(uR"(\\([0-9a-fA-F]{1,6})\s?)"_qs);
    QString decoded = replaceMatches(escape, text, [](const Regex::Match &match) {
        const quint64 value = match.captured(1).toULongLong(nullptr, 16);
        return isUnicodeScalar(value) ? fromScalar(value) : QString();
    });
    // Any backslash left is one that escapes a non-hex character, so "\j" becomes "j".
    decoded.remove(u'\\');
    return decoded;
}

} // namespace ReaderHTML
