/*
 * Implements the composer's formatting commands on a TextView. Character commands read the format
 * at the selection start through current() and apply a change through edit(): with text selected,
 * edit splits the selection into runs of one format each and rewrites them as one undo step; at a
 * caret it changes only the typing format. Paragraph commands (align, list, newParagraph) work on
 * the blocks the selection covers. Lists carry their markers as literal text ("\t•\t", "\t1.\t")
 * inside each paragraph, while the list format draws nothing and records the marker style so
 * newParagraph can write the next marker. Pictures are stored as document resources under a
 * picture: URL and inserted as image characters.
 */
#include "TextFormat.h"

#include "RichText.h"
#include "TextView.h"
#include "FieldText.h"
#include "Uuid.h"

#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

namespace {

// Pictures wider than this crowd the composer and most readers' windows.
constexpr double maxInsertedPictureWidth = 480;
// Indents of a list paragraph: the wrapped lines start under the text, after the marker.
constexpr double listHeadIndent = 22;
// The first line, which holds the marker, starts this far in: listBlockFormat turns it into a text
// indent of 4 − 22 = −18 against the 22 left margin.
constexpr double listFirstLineIndent = 4;

QColor rgb(int red, int green, int blue)
{
    return QColor(red, green, blue);
}

// The blocks that hold the selection: [first block's start, last block's end before its separator).
std::pair<QTextBlock, QTextBlock> coveredBlocks(const TextView &view)
{
    const QTextDocument *document = view.document();
    // Both ends go through findBlock, so a selection inside one paragraph gives the same block
    // twice.
    return { document->findBlock(view.selectionStart()), document->findBlock(view.selectionEnd()) };
}

// No paragraph to change: an empty text, or the caret on the empty line after a final line break.
bool isEmptyParagraphRange(const QTextBlock &first, const QTextBlock &last)
{
    // A block of length 1 holds only its separator. An empty document is exactly one such block
    // with no next block.
    return first == last && first.length() <= 1 && !first.next().isValid();
}

// Sets nothing but the compose size (converted by RichText::points), so markers and inserted links
// take none of the neighbouring text's bold, colour or family.
QTextCharFormat bodyFormat(const TextView &view)
{
    QTextCharFormat format;
    format.setFontPointSize(RichText::points(view.composeFontSize()));
    return format;
}

// ListDecimal gives "\t" + number + ".\t", e.g. "\t3.\t". Every other style gives the bullet
// U+2022, so ListDisc and any unknown style look the same.
QString markerText(QTextListFormat::Style marker, int number)
{
    return u'\t' + (marker == QTextListFormat::ListDecimal ? QString::number(number) + u'.' : QString(QChar(0x2022)))
        + u'\t';
}

// The length of the marker a list paragraph starts with ("\t•\t", "\t12.\t"); 0 for none.
qsizetype markerLength(QStringView text)
{
    // Numbers of ten digits are far past any list typed by hand.
    constexpr qsizetype longestMarker = 13;
    if (!text.startsWith(u'\t'))
        return 0;
    const qsizetype end = text.indexOf(u'\t', 1);
    // end is the index of the closing tab. Below 2 means nothing sits between the tabs; 13 or more
    // means more than ten digits and a dot.
    if (end < 2 || end >= longestMarker)
        return 0;
    const QStringView inside = text.mid(1, end - 1);
    if (inside == QStringView(u"\u2022"))
        return end + 1;
    // A number marker needs a digit before its dot, so "\t.\t" is not a marker.
    if (!inside.endsWith(u'.') || inside.size() < 2)
        return 0;
    for (const QChar digit : inside.chopped(1)) {
        if (!digit.isDigit())
            return 0;
    }
    // Example: "\t12.\tMilk" finds its closing tab at 4, reads "12." between the tabs and returns
    // 5.
    return end + 1;
}

QTextListFormat listFormat(QTextListFormat::Style marker)
{
    // The markers are text in the paragraphs; the list itself draws none.
    QTextListFormat format;
    format.setStyle(QTextListFormat::ListStyleUndefined);
    format.setIndent(0);
    // newParagraph reads this property back to write the right kind of marker for each new item.
    format.setProperty(RichText::ListMarker, static_cast<int>(marker));
    return format;
}

QTextBlockFormat listBlockFormat()
{
    QTextBlockFormat format;
    format.setLeftMargin(listHeadIndent);
    // The negative text indent makes a hanging indent: the marker line starts at 4, and wrapped
    // lines start at 22.
    format.setTextIndent(listFirstLineIndent - listHeadIndent);
    return format;
}

} // namespace

namespace TextFormat {

QString title(Family family)
{
    // Family::system and any value outside the enum both fall through to "System".
    switch (family) {
    case Family::serif:
        return u"Serif"_qs;
    case Family::mono:
        return u"Monospaced"_qs;
    case Family::system:
        break;
    }
    return u"System"_qs;
}

std::optional<Family> familyFromTitle(const QString &name)
{
    // Matches exact menu titles only, case included: "Serif" gives Family::serif, "serif" gives
    // nullopt.
    for (const Family family : families) {
        if (title(family) == name)
            return family;
    }
    return std::nullopt;
}

const QList<std::pair<QString, std::optional<QColor>>> &colours()
{
    // Built once on first call, so the returned reference stays valid. The nullopt first entry
    // makes colour() clear the foreground.
    static const QList<std::pair<QString, std::optional<QColor>>> list = { { u"Default"_qs, std::nullopt },
        { u"Red"_qs, rgb(229, 72, 77) }, { u"Orange"_qs, rgb(247, 107, 21) }, { u"Green"_qs, rgb(48, 164, 108) },
        { u"Blue"_qs, rgb(10, 132, 255) }, { u"Purple"_qs, rgb(142, 78, 198) }, { u"Grey"_qs, rgb(139, 141, 152) } };
    return list;
}

const QList<std::pair<QString, std::optional<QColor>>> &highlights()
{
    static const QList<std::pair<QString, std::optional<QColor>>> list
        = { { u"None"_qs, std::nullopt }, { u"Yellow"_qs, rgb(255, 243, 163) }, { u"Green"_qs, rgb(201, 242, 213) },
              { u"Blue"_qs, rgb(207, 228, 255) }, { u"Pink"_qs, rgb(255, 214, 229) } };
    return list;
}

const QList<std::pair<QString, double>> &sizes()
{
    // "Default" is 0, which size() replaces with the view's compose font size. The other values
    // are also passed through RichText::points there.
    static const QList<std::pair<QString, double>> list
        = { { u"Small"_qs, 12 }, { u"Default"_qs, 0 }, { u"Large"_qs, 18 }, { u"Extra Large"_qs, 24 } };
    return list;
}

QTextCharFormat current(const TextView &view)
{
    const QTextDocument *document = view.document();
    // There must be a character after the start other than the final paragraph separator. With an
    // empty selection or empty document, the typing format answers instead.
    if (document && view.selectionEnd() > view.selectionStart()
        && view.selectionStart() < document->characterCount() - 1) {
        QTextCursor at(const_cast<QTextDocument *>(document));
        // A cursor reports the format of the character before it.
        at.setPosition(view.selectionStart() + 1);
        // Example: for a selection from 3 to 7 the cursor sits at 4 and reports the format of
        // character 3.
        return at.charFormat();
    }
    return view.typingFormat;
}

void edit(TextView &view, const std::function<void(QTextCharFormat &)> &change)
{
    QTextDocument *document = view.document();
    // At a caret only the typing format changes, so nothing is recorded for undo and `editable` is
    // not consulted.
    if (!document || view.selectionEnd() <= view.selectionStart()) {
        change(view.typingFormat);
        return;
    }
    if (!view.editable)
        return;
    // Runs are gathered before anything changes, because setting formats splits and merges
    // fragments while the loop walks them. Each run keeps its own full format, so `change` alters
    // only what it touches.
    struct Run
    {
        int start;
        int end;
        QTextCharFormat format;
    };
    QList<Run> runs;
    const auto [first, last] = coveredBlocks(view);
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments are clipped to the selection: a fragment 0–10 with selection 4–7 gives the
            // run 4–7.
            const int start = std::max(fragment.position(), view.selectionStart());
            const int end = std::min(fragment.position() + fragment.length(), view.selectionEnd());
            if (start < end)
                runs.append({ start, end, fragment.charFormat() });
        }
        if (block == last)
            break;
    }
    QTextCursor cursor(document);
    // All runs are rewritten inside one edit block, so the command undoes as one step.
    cursor.beginEditBlock();
    for (Run &run : runs) {
        change(run.format);
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        // setCharFormat replaces the format rather than merging it. Properties that `change`
        // cleared are therefore really removed, which mergeCharFormat could not do.
        cursor.setCharFormat(run.format);
    }
    cursor.endEditBlock();
}

bool isBold(const QTextCharFormat &format)
{
    // Any weight from DemiBold up counts as bold. Pasted semibold text therefore reads as bold,
    // and toggling it clears the weight.
    return format.fontWeight() >= QFont::DemiBold;
}

bool isUnderlined(const QTextCharFormat &format)
{
    // The underline may be stored either as the plain flag or as an underline style; either
    // counts.
    return format.fontUnderline() || format.underlineStyle() != QTextCharFormat::NoUnderline;
}

bool has(const TextView &view, Trait trait)
{
    const QTextCharFormat format = current(view);
    // Any trait other than bold is treated as italic.
    return trait == Trait::bold ? isBold(format) : format.fontItalic();
}

void toggle(TextView &view, Trait trait)
{
    // One decision for the whole selection, from its start.
    const bool on = !has(view, trait);
    edit(view, [&](QTextCharFormat &format) {
        const int property = trait == Trait::bold ? QTextFormat::FontWeight : QTextFormat::FontItalic;
        // Turning off clears the property instead of storing Normal or false, so the run keeps no
        // explicit value and shows the default.
        if (!on)
            format.clearProperty(property);
        else if (trait == Trait::bold)
            format.setFontWeight(QFont::Bold);
        else
            format.setFontItalic(true);
    });
}

void toggle(TextView &view, Line line)
{
    const QTextCharFormat at = current(view);
    // Any underline style counts as underlined, so the command turns it off.
    const bool on = line == Line::underline ? !isUnderlined(at) : !at.fontStrikeOut();
    edit(view, [&](QTextCharFormat &format) {
        if (line == Line::strikethrough) {
            if (on)
                format.setFontStrikeOut(true);
            else
                format.clearProperty(QTextFormat::FontStrikeOut);
        } else if (on) {
            format.setFontUnderline(true);
        } else {
            // Both properties are cleared because isUnderlined reports true for either one, and
            // the toggle would otherwise find the text still underlined.
            format.clearProperty(QTextFormat::TextUnderlineStyle);
            format.clearProperty(QTextFormat::FontUnderline);
        }
    });
}

void colour(TextView &view, const std::optional<QColor> &colour)
{
    edit(view, [&](QTextCharFormat &format) {
        if (colour)
            format.setForeground(*colour);
        else
            format.clearForeground();
    });
}

void highlight(TextView &view, const std::optional<QColor> &colour)
{
    edit(view, [&](QTextCharFormat &format) {
        if (colour)
            format.setBackground(*colour);
        else
            format.clearBackground();
    });
}

void size(TextView &view, double points)
{
    const double target = points == 0 ? view.composeFontSize() : points;
    edit(view, [&](QTextCharFormat &format) {
        // The pixel size is removed so that only the point size set next decides the run's size.
        format.clearProperty(QTextFormat::FontPixelSize);
        format.setFontPointSize(RichText::points(target));
    });
}

void family(TextView &view, Family chosen)
{
    edit(view, [&](QTextCharFormat &format) {
        // All four family properties are cleared first, so a previous choice leaves nothing
        // behind. Family::system then sets none of them and falls back to the document's font.
        format.clearProperty(QTextFormat::FontFamilies);
        format.clearProperty(QTextFormat::FontFamily);
        format.clearProperty(QTextFormat::FontFixedPitch);
        format.clearProperty(QTextFormat::FontStyleHint);
        // Generic fontconfig names: each resolves to the system's own face of that design.
        if (chosen == Family::serif) {
            format.setFontFamilies(QStringList { u"serif"_qs });
            format.setFontStyleHint(QFont::Serif);
        } else if (chosen == Family::mono) {
            format.setFontFamilies(QStringList { u"monospace"_qs });
            format.setFontFixedPitch(true);
            format.setFontStyleHint(QFont::Monospace);
        }
    });
}

Family family(const QTextCharFormat &format)
{
    const QStringList names = format.fontFamilies().toStringList();
    // Only the first family counts, lower-cased and without spaces. "DejaVu Sans Mono" becomes
    // "dejavusansmono" and gives mono; "PT Serif" gives serif; "Sans Serif" contains "sans" and
    // gives system.
    const QString name = names.value(0).toLower().remove(u' ');
    if (name.contains(u"mono"_qs) || format.fontFixedPitch())
        return Family::mono;
    if (name.contains(u"newyork"_qs) || (name.contains(u"serif"_qs) && !name.contains(u"sans"_qs)))
        return Family::serif;
    return Family::system;
}

Family currentFamily(const TextView &view)
{
    return family(current(view));
}

Qt::Alignment currentAlignment(const TextView &view)
{
    const QTextDocument *document = view.document();
    QTextBlockFormat format = view.typingBlockFormat;
    // Uses the same test as current(): a real selection reads its first block, anything else reads
    // the typing block format.
    if (document && view.selectionEnd() > view.selectionStart()
        && view.selectionStart() < document->characterCount() - 1)
        format = document->findBlock(view.selectionStart()).blockFormat();
    if (!format.hasProperty(QTextFormat::BlockAlignment))
        return {};
    // Vertical flags are masked off, so only the horizontal alignment is returned.
    return format.alignment() & Qt::AlignHorizontal_Mask;
}

void align(TextView &view, Qt::Alignment alignment)
{
    QTextDocument *document = view.document();
    if (!document)
        return;
    // The typing block format changes before the checks below, so it follows the command even in
    // an empty or read-only view.
    view.typingBlockFormat.setAlignment(alignment);
    const auto [first, last] = coveredBlocks(view);
    if (isEmptyParagraphRange(first, last) || !view.editable)
        return;
    QTextCursor cursor(document);
    cursor.setPosition(first.position());
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    QTextBlockFormat change;
    change.setAlignment(alignment);
    // The format is merged, so margins and list membership stay and only the alignment changes.
    cursor.mergeBlockFormat(change);
}

void list(TextView &view, QTextListFormat::Style marker)
{
    QTextDocument *document = view.document();
    if (!document || !view.editable)
        return;
    const auto [first, last] = coveredBlocks(view);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // An empty document, or the empty line after a final break, becomes a first item. The caret
    // goes after its marker, and typing continues in the plain body format.
    if (isEmptyParagraphRange(first, last)) {
        cursor.setPosition(first.position());
        cursor.setBlockFormat(listBlockFormat());
        cursor.createList(listFormat(marker));
        cursor.insertText(markerText(marker, 1), bodyFormat(view));
        cursor.endEditBlock();
        view.select(cursor.position(), cursor.position());
        view.typingFormat = bodyFormat(view);
        return;
    }
    // The first paragraph alone decides the direction. If it is in any list, every covered
    // paragraph leaves its list.
    const bool turningOn = first.textList() == nullptr;
    // A caret stays at its place in the text, after the new marker: selecting the markers would let the
    // next typed letter replace them.
    const bool caret = view.selectionStart() == view.selectionEnd();
    const int caretInText = view.selectionStart() - first.position();
    // Blocks are looked up again by number after each insert, since every marker shifts the
    // positions behind it.
    const int firstNumber = first.blockNumber();
    const int count = last.blockNumber() - firstNumber + 1;
    cursor.setPosition(first.position());
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    if (!turningOn) {
        // The whole block format is replaced, which takes the blocks out of the list and back to
        // default margins; the marker text stays.
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.endEditBlock();
        return;
    }
    cursor.setBlockFormat(listBlockFormat());
    cursor.createList(listFormat(marker));
    // The markers go in front of each paragraph's own text, which keeps its formatting, links and pictures.
    for (int i = 0; i < count; ++i) {
        const QTextBlock block = document->findBlockByNumber(firstNumber + i);
        QTextCursor at(block);
        // Numbers restart at 1 with the first covered paragraph. Bullet markers ignore the number.
        at.insertText(markerText(marker, i + 1), bodyFormat(view));
    }
    cursor.endEditBlock();
    if (caret) {
        // Example: a caret 3 characters into the paragraph, with the decimal marker "\t1.\t" of
        // length 4, lands 7 characters after the block start.
        const int at = document->findBlockByNumber(firstNumber).position() + int(markerText(marker, 1).size()) + caretInText;
        view.select(at, at);
        return;
    }
    const QTextBlock end = document->findBlockByNumber(firstNumber + count - 1);
    // A selection is widened to the whole paragraphs, markers included.
    view.select(document->findBlockByNumber(firstNumber).position(), end.position() + end.length() - 1);
}

bool newParagraph(TextView &view)
{
    QTextDocument *document = view.document();
    if (!document || !view.editable)
        return false;
    const QTextBlock block = document->findBlock(view.selectionStart());
    QTextList *list = block.textList();
    // Returns false when the selection spans several blocks, leaving the Return to the ordinary
    // edit.
    if (!list || document->findBlock(view.selectionEnd()) != block)
        return false;
    const int marker = int(markerLength(block.text()));
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // The item holds nothing but its marker: "\t3.\t" gives marker 4 and a block length of 5. A
    // list from mail with no text markers has marker 0, so an empty item counts too.
    if (block.length() - 1 == marker) {
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + marker, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // The block leaves the list and loses its list margins, so the list ends there with a
        // plain empty paragraph.
        list->remove(block);
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.endEditBlock();
        view.select(cursor.position(), cursor.position());
        return true;
    }
    const int textStart = block.position() + marker;
    // Both ends are clamped to the text start, so a caret inside "\t2.\t" breaks the item after
    // its marker, never inside it.
    cursor.setPosition(std::max(view.selectionStart(), textStart));
    cursor.setPosition(std::max(view.selectionEnd(), textStart), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The new paragraph keeps the item's block format and with it its place in the list.
    cursor.insertBlock();
    // A list read from mail draws its own markers; ours are text.
    if (const QTextListFormat format = list->format(); format.hasProperty(RichText::ListMarker)) {
        const auto style = static_cast<QTextListFormat::Style>(format.intProperty(RichText::ListMarker));
        // itemNumber counts from 0, so the new third item gets "\t3.\t". Lists without the
        // property get no text marker.
        cursor.insertText(markerText(style, list->itemNumber(cursor.block()) + 1), bodyFormat(view));
    }
    cursor.endEditBlock();
    view.select(cursor.position(), cursor.position());
    return true;
}

bool addLink(TextView &view, const QString &typed)
{
    QTextDocument *document = view.document();
    // True here means there is nothing for the caller to report.
    if (!document)
        return true;
    const QString trimmed = FieldText::trimmed(typed).toString();
    if (trimmed.isEmpty())
        return true;
    QString address = trimmed;
    if (!address.contains(u"://"_qs) && !address.startsWith(u"mailto:"_qs))
        address.prepend(address.contains(u'@') && !address.contains(u'/') ? u"mailto:"_qs : u"https://"_qs);
    // StrictMode makes a malformed address invalid instead of repairing it.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !RichText::isAllowedLink(url.toString()))
        return false;
    if (view.selectionEnd() <= view.selectionStart()) {
        QTextCharFormat format = bodyFormat(view);
        format.setAnchor(true);
        format.setAnchorHref(url.toString());
        // The text exactly as typed is shown, linked to the completed address.
        view.insert(typed, format);
        return true;
    }
    if (!view.editable)
        return true;
    QTextCursor cursor = view.cursor();
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(url.toString());
    // Merging adds only the link, so the selected text keeps its own formatting.
    cursor.mergeCharFormat(link);
    return true;
}

bool insertPicture(TextView &view, const QString &path)
{
    QTextDocument *document = view.document();
    if (!document || !view.editable)
        return false;
    QImageReader reader(path);
    // A file that cannot be read gives a null image, which the other overload rejects.
    return insertPicture(view, reader.read());
}

bool insertPicture(TextView &view, const QImage &picture)
{
    QTextDocument *document = view.document();
    if (!document || !view.editable || picture.isNull())
        return false;
    // The device-independent size divides by the image's device pixel ratio.
    QSizeF shown = picture.deviceIndependentSize();
    if (shown.width() > maxInsertedPictureWidth)
        shown = QSizeF(maxInsertedPictureWidth, shown.height() * maxInsertedPictureWidth / shown.width());
    // A fresh UUID names each picture, so two insertions never share a resource.
    const QUrl name(RichText::pictureScheme.toString() + u':' + Uuid::make());
    document->addResource(QTextDocument::ImageResource, name, picture);
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    // A document holds an image as an object replacement character carrying an image format that
    // names the resource.
    view.insert(QString(QChar::ObjectReplacementCharacter), format);
    return true;
}

void clear(TextView &view)
{
    const double size = view.composeFontSize();
    edit(view, [&](QTextCharFormat &format) {
        for (const int property : { QTextFormat::FontWeight, QTextFormat::FontItalic, QTextFormat::FontFamilies,
                 QTextFormat::FontFamily, QTextFormat::FontFixedPitch, QTextFormat::FontStyleHint,
                 QTextFormat::FontPixelSize, QTextFormat::ForegroundBrush, QTextFormat::BackgroundBrush,
                 QTextFormat::TextUnderlineStyle, QTextFormat::FontUnderline, QTextFormat::FontStrikeOut })
            format.clearProperty(property);
        // The size is reset explicitly to the compose size, as size(view, 0) would, rather than
        // left unset.
        format.setFontPointSize(RichText::points(size));
    });
}

}
