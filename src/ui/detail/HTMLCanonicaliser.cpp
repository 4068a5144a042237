#include "HTMLCanonicaliser.h"

#include "HTMLText.h"

#include <gumbo.h>

#include <QByteArray>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Chromium's parser stops nesting at this depth; what lies deeper is dropped, which also bounds the walk.
constexpr int maxDepth = 512;
// The HTML5 parser's scope checks walk the open elements for every tag, so its time grows with the square
// of the nesting: 100,000 nested elements take minutes. Mail that may nest deeper than this is shown as
// its text instead.
constexpr int maxEstimatedNesting = 2 * maxDepth;

// Elements that never hold others, or close themselves when a sibling opens: they do not add to nesting.
bool nestsNothing(QStringView name)
{
    static const QSet<QString> names{u"area"_qs, u"base"_qs, u"br"_qs, u"col"_qs, u"embed"_qs, u"hr"_qs, u"img"_qs,
                                     u"input"_qs, u"link"_qs, u"meta"_qs, u"param"_qs, u"source"_qs, u"track"_qs,
                                     u"wbr"_qs, u"keygen"_qs, u"p"_qs, u"li"_qs, u"dt"_qs, u"dd"_qs, u"tr"_qs,
                                     u"td"_qs, u"th"_qs, u"option"_qs, u"optgroup"_qs, u"tbody"_qs, u"thead"_qs,
                                     u"tfoot"_qs, u"colgroup"_qs, u"rb"_qs, u"rt"_qs, u"rp"_qs, u"html"_qs,
                                     u"head"_qs, u"body"_qs};
    return names.contains(name.toString());
}

// An upper bound, from start and end tags alone, of how deep the elements of `html` nest.
int estimatedNesting(QStringView html)
{
    int depth = 0, deepest = 0;
    for (qsizetype i = html.indexOf(u'<'); i >= 0 && i + 1 < html.size(); i = html.indexOf(u'<', i + 1)) {
        const bool end = html[i + 1] == u'/';
        qsizetype start = i + (end ? 2 : 1), stop = start;
        while (stop < html.size() && html[stop].isLetterOrNumber())
            ++stop;
        if (stop == start || !html[start].isLetter())
            continue;
        const QString name = html.sliced(start, stop - start).toString().toLower();
        if (nestsNothing(name))
            continue;
        if (end) {
            depth = std::max(0, depth - 1);
            continue;
        }
        const qsizetype close = html.indexOf(u'>', stop);
        if (close > 0 && html[close - 1] == u'/')
            continue;
        deepest = std::max(deepest, ++depth);
        if (close < 0)
            break;
        i = close - 1;
    }
    return deepest;
}

QString fromPiece(const char *data, size_t length)
{
    return QString::fromUtf8(data, qsizetype(length));
}

bool isVoid(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BR: case GUMBO_TAG_COL: case GUMBO_TAG_EMBED:
    case GUMBO_TAG_HR: case GUMBO_TAG_IMG: case GUMBO_TAG_INPUT: case GUMBO_TAG_LINK: case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR: case GUMBO_TAG_KEYGEN:
        return true;
    default:
        return false;
    }
}

// Dropped with everything inside: active content, frames, and fallback content shown only where
// scripts or plug-ins are off (the mail frames have neither, so browsers would parse it as markup
// while an HTML5 parser with scripting reads it as text). SVG animations go too: they set another
// attribute by name ("attributeName") to a value of their own, an event handler or a link among them,
// where no attribute filter looks.
bool isDroppedWhole(const GumboElement &element, QStringView name)
{
    if (element.tag_namespace == GUMBO_NAMESPACE_MATHML)
        return true;
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG
        && (name.compare(u"set", Qt::CaseInsensitive) == 0 || name.startsWith(u"animate", Qt::CaseInsensitive)))
        return true;
    switch (element.tag) {
    case GUMBO_TAG_SCRIPT: case GUMBO_TAG_OBJECT: case GUMBO_TAG_APPLET: case GUMBO_TAG_EMBED:
    case GUMBO_TAG_FRAME: case GUMBO_TAG_FRAMESET: case GUMBO_TAG_IFRAME: case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_TEMPLATE: case GUMBO_TAG_PARAM:
        return true;
    default:
        return name == u"portal" || name == u"script";
    }
}

bool isSafeName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                        || u == u'-' || u == u'_' || u == u':' || u == u'.';
        if (!ok)
            return false;
    }
    return true;
}

QString tagName(const GumboElement &element)
{
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
        GumboStringPiece piece = element.original_tag;
        gumbo_tag_from_original_text(&piece);
        if (const char *fixed = gumbo_normalize_svg_tagname(&piece))
            return QString::fromLatin1(fixed);
    }
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromLatin1(gumbo_normalized_tagname(element.tag));
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    return fromPiece(piece.data, piece.length).toLower();
}

// Style text is read by the browser up to the first "</style"; written without any "<" (a CSS escape
// outside and inside strings alike), no later edit can end it early or hide a tag in it.
void writeStyleText(QString &out, QStringView css)
{
    for (QChar c : css) {
        if (c == u'<')
            out += u"\\3c ";
        else
            out += c;
    }
}

class Writer
{
public:
    QString out;

    void document(const GumboNode &node)
    {
        const GumboDocument &doc = node.v.document;
        if (doc.has_doctype && doc.doc_type_quirks_mode == GUMBO_DOCTYPE_NO_QUIRKS)
            out += u"<!DOCTYPE html>";
        children(doc.children, 0, false);
    }

private:
    void children(const GumboVector &list, int depth, bool rawStyle)
    {
        for (unsigned i = 0; i < list.length; ++i)
            node(*static_cast<const GumboNode *>(list.data[i]), depth, rawStyle);
    }

    void node(const GumboNode &node, int depth, bool rawStyle)
    {
        switch (node.type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA: {
            const QString text = QString::fromUtf8(node.v.text.text);
            if (rawStyle)
                writeStyleText(out, text);
            else
                out += HTMLText::escape(text);
            return;
        }
        case GUMBO_NODE_ELEMENT:
            element(node.v.element, depth);
            return;
        case GUMBO_NODE_COMMENT:
        case GUMBO_NODE_TEMPLATE:
        case GUMBO_NODE_DOCUMENT:
            return;
        }
    }

    void element(const GumboElement &element, int depth)
    {
        const QString name = tagName(element);
        if (isDroppedWhole(element, name))
            return;
        if (depth >= maxDepth)
            return;
        if (!isSafeName(name)) {
            children(element.children, depth + 1, false);
            return;
        }
        if (element.tag == GUMBO_TAG_LINK) {
            link(element);
            return;
        }
        // xmp and plaintext are raw text to a parser; as pre with escaped text they read the same.
        const bool rawAsPre = element.tag == GUMBO_TAG_XMP || element.tag == GUMBO_TAG_PLAINTEXT;
        const QString written = rawAsPre ? u"pre"_qs : name;
        out += u'<';
        out += written;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            const QString attributeName = QString::fromUtf8(attribute->name);
            if (!isSafeName(attributeName))
                continue;
            out += u' ';
            out += attributeName;
            out += u"=\"";
            out += HTMLText::escape(QString::fromUtf8(attribute->value));
            out += u'"';
        }
        out += u'>';
        if (element.tag_namespace == GUMBO_NAMESPACE_HTML && isVoid(element.tag))
            return;
        const bool rawStyle = element.tag == GUMBO_TAG_STYLE && element.tag_namespace == GUMBO_NAMESPACE_HTML;
        children(element.children, depth + 1, rawStyle);
        out += u"</";
        out += written;
        out += u'>';
    }

    void link(const GumboElement &element)
    {
        const GumboAttribute *rel = gumbo_get_attribute(&element.attributes, "rel");
        const GumboAttribute *href = gumbo_get_attribute(&element.attributes, "href");
        if (!rel || !href || QString::fromUtf8(rel->value).trimmed().toLower() != u"stylesheet")
            return;
        out += u"<link rel=\"stylesheet\" href=\"";
        out += HTMLText::escape(QString::fromUtf8(href->value));
        out += u'"';
        if (const GumboAttribute *media = gumbo_get_attribute(&element.attributes, "media")) {
            out += u" media=\"";
            out += HTMLText::escape(QString::fromUtf8(media->value));
            out += u'"';
        }
        out += u'>';
    }
};

struct OutputDeleter {
    void operator()(GumboOutput *output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

} // namespace

namespace HTMLCanonicaliser {

QString canonicalise(QStringView html)
{
    if (estimatedNesting(html) > maxEstimatedNesting)
        return u"<html><head></head><body><pre>"_qs + HTMLText::escape(HTMLText::toText(html)) + u"</pre></body></html>"_qs;
    const QByteArray utf8 = html.toUtf8();
    const std::unique_ptr<GumboOutput, OutputDeleter> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size())));
    if (!output)
        return QString();
    Writer writer;
    writer.document(*output->document);
    return writer.out;
}

} // namespace HTMLCanonicaliser
