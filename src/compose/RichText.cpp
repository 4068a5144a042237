/*
 * Converts the composer's QTextDocument to and from mail formats. html walks blocks and fragments,
 * merges runs of equal format and writes divs and list items. Its pictures become cid: references,
 * with their PNGs written to a folder and returned as inline attachments. text gives the
 * plain-text part, and portableHTML keeps pictures as data URLs for a self-contained copy.
 * attributed and plain build editable documents, turning imported sizes into half-point sizes and
 * dropping disallowed links and non-data pictures. Pixels and points convert through
 * pointsPerPixel.
 */
#include "RichText.h"

#include "ComposerDocument.h"
#include "Drafter.h"
#include "TextFormat.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QSaveFile>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

#include <cmath>

namespace {

// Mail readers render wider pictures past the edge of a narrow window.
constexpr double maxPictureWidth = 600;
// A size this close to the compose size is the compose size: point sizes pass through float rounding.
constexpr double sizeTolerance = 0.5;

// CSS font stacks for serif and monospace runs; the reader uses the first family it has.
const QString serifFamilies = u"'New York',Georgia,'Times New Roman',serif"_qs;
const QString monoFamilies = u"ui-monospace,Menlo,Consolas,monospace"_qs;

// Ampersands are replaced first, so the entities added by the later replacements are not escaped
// again.
QString escapedAttribute(QString text)
{
    return text.replace(u'&', u"&amp;"_qs)
        .replace(u'<', u"&lt;"_qs)
        .replace(u'>', u"&gt;"_qs)
        .replace(u'"', u"&quot;"_qs);
}

// Line feeds become <br>. Pairs of spaces become a space and &nbsp;, so HTML keeps the width:
// three spaces become " &nbsp; ", the odd one left plain.
QString escapedText(const QString &text)
{
    // A no-break space is written as the entity it was most likely imported from.
    return escapedAttribute(text)
        .replace(u'\n', u"<br>"_qs)
        .replace(u"  "_qs, u" &nbsp;"_qs)
        .replace(QChar::Nbsp, u"&nbsp;"_qs);
}

// Gives upper-case #RRGGBB with each channel padded to two hex digits; for example, red 10 gives
// "0A". Alpha is dropped.
QString hex(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return u"#%1%2%3"_qs.arg(rgb.red(), 2, 16, QChar(u'0'))
        .arg(rgb.green(), 2, 16, QChar(u'0'))
        .arg(rgb.blue(), 2, 16, QChar(u'0'))
        .toUpper();
}

// A missing property, a NoBrush brush and an invalid colour all give nothing, so callers treat
// them alike as no colour.
std::optional<QColor> brushColour(const QTextCharFormat &format, int property)
{
    if (!format.hasProperty(property))
        return std::nullopt;
    const QBrush brush = format.brushProperty(property);
    if (brush.style() == Qt::NoBrush || !brush.color().isValid())
        return std::nullopt;
    return brush.color();
}

// Colours that stand for "the reader's own text colour" in mail: they are never written.
bool isDefaultTextColour(const QColor &colour)
{
    // Compared in hex form, so alpha does not matter.
    const QString value = hex(colour);
    return value == u"#000000" || value == u"#FFFFFF" || value == u"#DFDFDF";
}

// The run's own size in pixels. Imported HTML can give a run both: a pixel size of its own inside a block
// sized in points, and the run's own is the one shown.
std::optional<double> fontSize(const QTextCharFormat &format)
{
    // A pixel size wins over a point size; points are converted by dividing by pointsPerPixel.
    if (format.hasProperty(QTextFormat::FontPixelSize))
        return format.intProperty(QTextFormat::FontPixelSize);
    if (format.hasProperty(QTextFormat::FontPointSize))
        return format.fontPointSize() / RichText::pointsPerPixel;
    return std::nullopt;
}

QString wrap(const QString &inner, const QString &open, const QString &close)
{
    return open + inner + close;
}

// Paragraph ends are dropped and line separators become line feeds, which escapedText turns into
// <br>. Wrapping runs from the inside out: b, i, size, family, u, s, colour, background, then a.
QString runHTML(const QTextCharFormat &format, const QString &characters, double composeFontSize)
{
    QString text = characters;
    text.remove(u'\n').replace(QChar::LineSeparator, u'\n');
    if (text.isEmpty())
        return {};
    QString out = escapedText(text);
    if (TextFormat::isBold(format))
        out = wrap(out, u"<b>"_qs, u"</b>"_qs);
    if (format.fontItalic())
        out = wrap(out, u"<i>"_qs, u"</i>"_qs);
    // A size is written only when it differs from the compose size by more than half a pixel. For
    // example, 15.3 against 15 is left out, and 18 is written as font-size:18px.
    if (const auto size = fontSize(format); size && std::abs(*size - composeFontSize) > sizeTolerance)
        out = wrap(out, u"<span style=\"font-size:%1px\">"_qs.arg(std::lround(*size)), u"</span>"_qs);
    switch (TextFormat::family(format)) {
    case TextFormat::Family::serif:
        out = wrap(out, u"<span style=\"font-family:"_qs + serifFamilies + u"\">"_qs, u"</span>"_qs);
        break;
    case TextFormat::Family::mono:
        out = wrap(out, u"<span style=\"font-family:"_qs + monoFamilies + u"\">"_qs, u"</span>"_qs);
        break;
    case TextFormat::Family::system:
        break;
    }
    // A link with a disallowed target is sent as its plain text. An allowed link is not wrapped in
    // <u> as well.
    const bool link = format.isAnchor() && RichText::isAllowedLink(format.anchorHref());
    if (TextFormat::isUnderlined(format) && !link)
        out = wrap(out, u"<u>"_qs, u"</u>"_qs);
    if (format.fontStrikeOut())
        out = wrap(out, u"<s>"_qs, u"</s>"_qs);
    // Signature runs keep no colour of their own, because their enclosing div sets the signature
    // grey.
    if (const auto colour = brushColour(format, QTextFormat::ForegroundBrush);
        colour && !format.hasProperty(RichText::FCSignature) && !isDefaultTextColour(*colour))
        out = wrap(out, u"<span style=\"color:"_qs + hex(*colour) + u"\">"_qs, u"</span>"_qs);
    if (const auto colour = brushColour(format, QTextFormat::BackgroundBrush))
        out = wrap(out, u"<span style=\"background:"_qs + hex(*colour) + u"\">"_qs, u"</span>"_qs);
    if (link)
        out = wrap(out, u"<a href=\""_qs + escapedAttribute(format.anchorHref()) + u"\">"_qs, u"</a>"_qs);
    return out;
}

QImage pictureOf(const QTextDocument &body, const QTextImageFormat &format)
{
    // Only pictures the document itself holds: a file: or remote name must never be read and sent.
    const QUrl name(format.name());
    // Only names in pictureScheme, or data URLs, are accepted. The resource may be a QImage, a
    // QPixmap or raw encoded bytes; anything else gives a null image, and the caller drops the
    // picture.
    if (name.scheme() != RichText::pictureScheme && name.scheme().compare(u"data"_qs, Qt::CaseInsensitive) != 0)
        return {};
    const QVariant resource = body.resource(QTextDocument::ImageResource, name);
    if (resource.canConvert<QImage>() && resource.typeId() == QMetaType::QImage)
        return resource.value<QImage>();
    if (resource.typeId() == QMetaType::QPixmap)
        return resource.value<QPixmap>().toImage();
    if (resource.typeId() == QMetaType::QByteArray)
        return QImage::fromData(resource.toByteArray());
    return {};
}

// Encodes the picture as PNG, saves it in `folder` and appends an inline Attachment, then returns
// an img element pointing at its cid:. uuid is called twice: once for the content ID and once for
// the attachment's id.
QString pictureHTML(const QTextDocument &body, const QTextImageFormat &format, const QString &folder,
    QList<Attachment> &inlineOut, const std::function<QString()> &uuid)
{
    const QImage picture = pictureOf(body, format);
    if (picture.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG") || png.isEmpty())
        return {};
    const QString contentID = uuid().toLower() + u"@wrenfield"_qs;
    // The file name comes from the first eight characters of the content ID.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(contentID.left(8) + u".png"_qs);
    // A failed write still records the attachment: the outbox reports the missing file when it builds the
    // message, where the user can act on it.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size())
        file.commit();
    Attachment attachment;
    attachment.id = uuid();
    // Numbered from what inlineOut already holds, so the third picture collected becomes
    // image-3.png.
    attachment.filename = u"image-%1.png"_qs.arg(inlineOut.size() + 1);
    attachment.mimeType = u"image/png"_qs;
    attachment.size = png.size();
    attachment.contentID = contentID;
    attachment.isInline = true;
    attachment.localPath = path;
    inlineOut.append(attachment);
    // Uses the format's own width when it has one, otherwise the image's device-independent width,
    // and caps it at 600. For example, 1200 becomes 600.
    const double shown = format.width() > 0 ? format.width() : picture.deviceIndependentSize().width();
    const int width = static_cast<int>(std::min(shown, maxPictureWidth));
    return u"<img src=\"cid:"_qs + contentID + u"\" width=\""_qs + QString::number(width)
        + u"\" style=\"max-width:100%\">"_qs;
}

// The inner HTML of one paragraph from `skip` characters on, fragments of equal format taken as one run.
QString paragraphHTML(const QTextDocument &body, const QTextBlock &block, qsizetype skip, double composeFontSize,
    const QString &folder, QList<Attachment> &inlineOut, const std::function<QString()> &uuid)
{
    QString inner;
    QString pending;
    QTextCharFormat pendingFormat;
    // Writes out the collected text in its format and starts a new run; runHTML returns nothing
    // for an empty run.
    const auto flush = [&] {
        inner += runHTML(pendingFormat, pending, composeFontSize);
        pending.clear();
    };
    // An absolute document position: text before it, such as a list marker, is cut from the
    // fragments that reach past it and skipped in those that don't.
    const int start = block.position() + static_cast<int>(skip);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int from = std::max(fragment.position(), start);
        const int to = fragment.position() + fragment.length();
        if (from >= to)
            continue;
        const QString text = fragment.text().mid(from - fragment.position());
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            flush();
            // Equal pictures side by side share one fragment: one replacement character each.
            for (qsizetype i = 0; i < text.size(); ++i)
                inner += pictureHTML(body, format.toImageFormat(), folder, inlineOut, uuid);
            continue;
        }
        // Adjacent fragments of equal format collect into one run, so their markup is written
        // once.
        if (!pending.isEmpty() && format != pendingFormat)
            flush();
        pendingFormat = format;
        pending += text;
    }
    flush();
    return inner;
}

// The literal marker the list command writes at the start of an item: a tab, "•" or a number and ".", a tab.
qsizetype listMarkerLength(const QString &text)
{
    // Gives the marker's full length including both tabs, or 0 when the text does not start with
    // one. For example, "\t•\tMilk" gives 3, "\t12.\tMilk" gives 5, and "\t.\tMilk" gives 0
    // because it has no digit. Only ASCII digits count.
    if (text.size() < 3 || text[0] != u'\t')
        return 0;
    qsizetype at = 1;
    if (text[at] == QChar(0x2022)) {
        ++at;
    } else {
        while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128)
            ++at;
        if (at == 1 || at >= text.size() || text[at] != u'.')
            return 0;
        ++at;
    }
    return at < text.size() && text[at] == u'\t' ? at + 1 : 0;
}

QString listTag(const QTextList &list)
{
    const QTextListFormat format = list.format();
    // The ListMarker property, when present, overrides the list's style. Only a decimal style
    // gives <ol>; every other style gives <ul>.
    const int style
        = format.hasProperty(RichText::ListMarker) ? format.intProperty(RichText::ListMarker) : format.style();
    return style == QTextListFormat::ListDecimal ? u"ol"_qs : u"ul"_qs;
}

QString alignmentSuffix(const QTextBlockFormat &format)
{
    // Centre is checked before right; left and justified give no style.
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignHCenter)
        return u" style=\"text-align:center\""_qs;
    if (horizontal & Qt::AlignRight)
        return u" style=\"text-align:right\""_qs;
    return {};
}

// A ComposerDocument whose default font is the compose size in half points, so text typed into it
// has that size.
std::unique_ptr<QTextDocument> composerDocument(double composeFontSize)
{
    auto document = std::make_unique<ComposerDocument>();
    QFont font = document->defaultFont();
    font.setPointSizeF(RichText::points(composeFontSize));
    document->setDefaultFont(font);
    return document;
}

} // namespace

namespace RichText {

// The run's own size in pixels, or else the document's default font size: its pixel size if set,
// otherwise its points converted.
double shownSize(const QTextCharFormat &format, const QTextDocument &document)
{
    if (const std::optional<double> own = fontSize(format))
        return *own;
    const QFont font = document.defaultFont();
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() / pointsPerPixel;
}

double points(double pixels)
{
    // Rounds the product to the nearest half point: a product of 11.3 doubles to 22.6, rounds to
    // 23 and gives 11.5.
    return std::round(pixels * pointsPerPixel * 2) / 2;
}

bool isAllowedLink(const QString &target)
{
    // The scheme is compared in lower case. A relative or scheme-less target has an empty scheme
    // and is refused.
    const QString scheme = QUrl(target).scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

// Builds the message body: a div for each ordinary paragraph, with its alignment; <div><br></div>
// for an empty one; a grey fc-signature div when the first fragment carries FCSignature; and li
// items grouped in ul or ol.
QString html(const QTextDocument &body, const QString &attachmentFolder, QList<Attachment> &inlineOut,
    double composeFontSize, const std::function<QString()> &uuid)
{
    QString out;
    QString openList;
    for (QTextBlock block = body.begin(); block.isValid(); block = block.next()) {
        // The empty line after a final line break is where the caret goes, not a paragraph of the message.
        if (block.length() <= 1 && !block.next().isValid())
            break;
        const QTextList *list = block.textList();
        const QString tag = list ? listTag(*list) : QString();
        // Items in a row with the same tag share one list element. A change of tag, or leaving the
        // list, closes it, so going from bullets to numbers closes <ul> and opens <ol>.
        if (!openList.isEmpty() && openList != tag) {
            out += u"</"_qs + openList + u'>';
            openList.clear();
        }
        if (list && openList.isEmpty()) {
            out += u'<' + tag + u'>';
            openList = tag;
        }
        // Recipients see the list's own bullets, so the editor's literal marker would show twice.
        const qsizetype skip = list ? listMarkerLength(block.text()) : 0;
        const QString inner = paragraphHTML(body, block, skip, composeFontSize, attachmentFolder, inlineOut, uuid);
        if (list)
            out += u"<li>"_qs + inner + u"</li>"_qs;
        else if (inner.isEmpty())
            out += u"<div><br></div>"_qs;
        else if (block.begin().fragment().charFormat().hasProperty(FCSignature))
            out += u"<div class=\"fc-signature\" style=\"color:#6E6E73\">"_qs + inner + u"</div>"_qs;
        else
            out += u"<div"_qs + alignmentSuffix(block.blockFormat()) + u'>' + inner + u"</div>"_qs;
    }
    if (!openList.isEmpty())
        out += u"</"_qs + openList + u'>';
    return out;
}

QString portableHTML(const QTextDocument &body)
{
    // Works on a clone, leaving the editor's document untouched. Pictures are still read from the
    // original body.
    const std::unique_ptr<QTextDocument> copy(body.clone());
    QTextCursor cursor(copy.get());
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QImage picture = pictureOf(body, format);
            QByteArray png;
            QBuffer buffer(&png);
            // A picture that cannot be read or encoded keeps its original name.
            if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
                continue;
            format.setName(u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64()));
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            // Setting the format on the fragment's span swaps the picture's name for a data URL
            // holding the PNG.
            cursor.setCharFormat(format);
        }
    }
    return copy->toHtml();
}

// Builds the plain-text part, one line per block, with pictures removed. A list line keeps its own
// marker without tabs, so "\t3.\tMilk" gives "3. Milk". Without a marker it gets itemNumber + 1
// and a dot in a decimal list, and a bullet otherwise.
QString text(const QTextDocument &body)
{
    QStringList lines;
    for (QTextBlock block = body.begin(); block.isValid(); block = block.next()) {
        if (block.length() <= 1 && !block.next().isValid())
            break;
        QString line = block.text();
        line.replace(QChar::LineSeparator, u'\n').remove(QChar::ObjectReplacementCharacter);
        if (const QTextList *list = block.textList()) {
            const qsizetype marker = listMarkerLength(line);
            const QString own = marker > 0 ? line.left(marker).remove(u'\t') : QString();
            const QString shown = !own.isEmpty() ? own
                : listTag(*list) == u"ol" ? QString::number(list->itemNumber(block) + 1) + u'.'
                                          : QString(QChar(0x2022));
            line = shown + u' ' + line.mid(marker);
        }
        lines.append(line);
    }
    return lines.join(u'\n');
}

std::unique_ptr<QTextDocument> attributed(const QString &html, double composeFontSize)
{
    auto document = composerDocument(composeFontSize);
    // The imported HTML is stripped of its document wrapper and set inside a div at the compose
    // size in points.
    document->setHtml(u"<div style=\"font-size:%1pt\">"_qs.arg(points(composeFontSize))
        + Drafter::stripDocument(html) + u"</div>"_qs);
    // Undo is off while the import is cleaned up, so these edits cannot be undone; it is turned
    // back on at the end.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    const QColor linkColour = QGuiApplication::palette().link().color();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        struct Run
        {
            int start;
            int end;
            QTextCharFormat format;
        };
        // The runs are recorded before any edit, since removing a picture changes the block's
        // fragments.
        QList<Run> runs;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            runs.append({ it.fragment().position(), it.fragment().position() + it.fragment().length(),
                it.fragment().charFormat() });
        // Backwards, so removing a picture leaves the positions of the runs before it valid.
        for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
            QTextCharFormat format = it->format;
            cursor.setPosition(it->start);
            cursor.setPosition(it->end, QTextCursor::KeepAnchor);
            if (format.isImageFormat()) {
                const QUrl source(format.toImageFormat().name());
                // A picture stays only when it is a data URL that the document resolved to a
                // resource; all others are deleted.
                if (source.scheme().compare(u"data"_qs, Qt::CaseInsensitive) != 0
                    || document->resource(QTextDocument::ImageResource, source).isNull())
                    cursor.removeSelectedText();
                continue;
            }
            bool changed = false;
            if (format.isAnchor() && !isAllowedLink(format.anchorHref())) {
                // The link's own underline and colour go with it: what remains is the text.
                format.clearProperty(QTextFormat::IsAnchor);
                format.clearProperty(QTextFormat::AnchorHref);
                format.clearProperty(QTextFormat::TextUnderlineStyle);
                format.clearProperty(QTextFormat::FontUnderline);
                format.clearProperty(QTextFormat::ForegroundBrush);
                changed = true;
            }
            // The import's sizes become the document's points, as what is typed beside them.
            if (const std::optional<double> size = fontSize(format);
                size && (format.hasProperty(QTextFormat::FontPixelSize) || format.fontPointSize() != points(*size))) {
                format.clearProperty(QTextFormat::FontPixelSize);
                format.setFontPointSize(points(*size));
                changed = true;
            }
            // Default text colours, and the palette's link colour on anchors, are cleared so the
            // run takes the editor's own colour.
            if (const auto colour = brushColour(format, QTextFormat::ForegroundBrush);
                colour && (isDefaultTextColour(*colour) || (format.isAnchor() && *colour == linkColour))) {
                format.clearProperty(QTextFormat::ForegroundBrush);
                changed = true;
            }
            if (changed)
                cursor.setCharFormat(format);
        }
    }
    // Trailing line breaks of the import (a final <br>, an empty paragraph) are no text of the message.
    cursor.movePosition(QTextCursor::End);
    // Deletes from the end while more than one block remains and the last one is empty, or while
    // the last block ends in a line separator. So a final <br> followed by an empty paragraph is
    // removed entirely.
    while ((document->blockCount() > 1 && document->lastBlock().length() <= 1)
        || document->lastBlock().text().endsWith(QChar::LineSeparator))
        cursor.deletePreviousChar();
    document->setUndoRedoEnabled(true);
    return document;
}

std::unique_ptr<QTextDocument> plain(const QString &text, double composeFontSize)
{
    auto document = composerDocument(composeFontSize);
    document->setUndoRedoEnabled(false);
    QTextCharFormat format;
    // The text gets the compose size in points, like the document's default font.
    format.setFontPointSize(points(composeFontSize));
    QTextCursor cursor(document.get());
    cursor.setCharFormat(format);
    cursor.insertText(text, format);
    document->setUndoRedoEnabled(true);
    return document;
}

}
