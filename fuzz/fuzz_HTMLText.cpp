// HTML to text, text to HTML and link detection over arbitrary input. Besides memory errors, checks that a
// preview never passes its limit and that no link target other than http, https or mailto comes out.
#include "Graphemes.h"
#include "HTMLText.h"
#include "LinkDetector.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks a preview limit; the rest is the text.
    const qsizetype limit = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QString preview = HTMLText::toText(text, limit);
    if (Graphemes::count(preview) > limit)
        abort();
    const QString full = HTMLText::toText(text);
    if (!full.startsWith(preview))
        abort();

    qsizetype previousEnd = 0;
    for (const LinkDetector::Link &link : LinkDetector::find(text)) {
        if (link.start < previousEnd || link.length <= 0 || link.start + link.length > text.size())
            abort();
        if (!link.target.startsWith(u"http://") && !link.target.startsWith(u"https://")
            && !link.target.startsWith(u"mailto:"))
            abort();
        previousEnd = link.start + link.length;
    }

    const QString html = HTMLText::fromText(text);
    if (!html.startsWith(u"<div class=\"fc-plain\">") || !html.endsWith(u"</div>"))
        abort();
    // Every quote level opened is closed again.
    if (html.count(u"<blockquote>") != html.count(u"</blockquote>"))
        abort();
    return 0;
}
