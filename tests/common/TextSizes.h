#pragma once

#include "RichText.h"

#include <QSet>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// The sizes text shows at in an editor's document, and pasted HTML that names the editor's own size in
// each unit HTML has for it, or names none.
namespace TextSizes {

// The columns "way" and "content", a row per way of sizing the pasted words "Brought in" at `pixels`:
// in points, in pixels (where the size is a whole number of them, as HTML reads pixels) and not at all.
inline void pastedRows(double pixels)
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("content");
    QTest::newRow("pasted, in points") << u"pasted"_qs << u"<p style=\"font-size:%1pt\">Brought in</p>"_qs.arg(pixels * 0.75);
    if (pixels == int(pixels))
        QTest::newRow("pasted, in pixels") << u"pasted"_qs << u"<p style=\"font-size:%1px\">Brought in</p>"_qs.arg(pixels);
    QTest::newRow("pasted, no size") << u"pasted"_qs << u"<p>Brought <b>in</b></p>"_qs;
}

// The pixel sizes the characters of the first `text` in `document` show at; empty without it.
inline QSet<double> of(const QTextDocument &document, const QString &text)
{
    const QTextCursor found = document.find(text);
    QSet<double> sizes;
    if (found.isNull())
        return sizes;
    for (QTextBlock block = document.findBlock(found.selectionStart()); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() < found.selectionEnd() && fragment.position() + fragment.length() > found.selectionStart())
                sizes.insert(RichText::shownSize(fragment.charFormat(), document));
        }
        if (block.contains(found.selectionEnd()))
            break;
    }
    return sizes;
}

} // namespace TextSizes
