/*
 * Checks both directions of RichText. html() turns a QTextDocument into the div-based HTML of
 * outgoing mail and writes inline PNG attachments for pictures. attributed() and plain() build
 * documents that html() then writes again. Each data row builds a document through a cursor
 * callback, renders it with a compose size of 14 px and a fresh counting id generator, and
 * compares the string exactly. The helpers below make the character, block and list formats the
 * composer's commands would leave, so that each expected HTML string can be stated byte for byte.
 */
#include "RichText.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

using Build = std::function<void(QTextCursor &)>;
// Registers the cursor callback type with the meta-type system, so QTest can hold it in a data
// column and QFETCH can return it.
Q_DECLARE_METATYPE(Build)

namespace {

QTextCharFormat bold()
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

// Takes the format by value, lets the lambda change that copy and returns it, so a row can extend
// bold() or link() in one expression.
QTextCharFormat with(QTextCharFormat format, const std::function<void(QTextCharFormat &)> &change)
{
    change(format);
    return format;
}

QTextCharFormat link(const QString &target)
{
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(target);
    return format;
}

QTextCharFormat signature()
{
    QTextCharFormat format;
    // Marks a run through the FCSignature property; the rows below expect such paragraphs to be
    // written as a div with class fc-signature and a fixed grey colour.
    format.setProperty(RichText::FCSignature, true);
    return format;
}

void paragraph(QTextCursor &cursor, Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.setBlockFormat(format);
}

// A list as the list command leaves it: literal markers in the text, the list's style in a property.
void listItems(QTextCursor &cursor, QTextListFormat::Style style, const QStringList &items)
{
    QTextListFormat format;
    // Setting the style to undefined keeps Qt from drawing a marker of its own; the real style
    // travels in the ListMarker property, from which the writer picks ul or ol.
    format.setStyle(QTextListFormat::ListStyleUndefined);
    format.setProperty(RichText::ListMarker, static_cast<int>(style));
    // The first item turns the current block into the list, and each later item starts a new block
    // in that same list.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i == 0)
            cursor.createList(format);
        else
            cursor.insertBlock();
        // Decimal items are numbered from the zero-based index plus one, and any other style gets
        // a bullet. The text then reads tab, marker, tab, content, so the second decimal item "b"
        // becomes "\t2.\tb".
        const QString marker = style == QTextListFormat::ListDecimal ? QString::number(i + 1) + u'.' : u"•"_qs;
        cursor.insertText(u'\t' + marker + u'\t' + items[i]);
    }
}

// Counts upwards so that each row's content ids and file names are fixed.
std::function<QString()> countingUuids()
{
    // Each returned function owns its counter and formats it as two zero-padded digits, giving
    // ABCDEF01-…, then ABCDEF02-…, so a fresh generator restarts the ids at 01.
    return [n = 0]() mutable { return u"ABCDEF%1-0000-4000-8000-000000000000"_qs.arg(++n, 2, 10, QChar(u'0')); };
}

QString pngDataUrl(int width, int height)
{
    // Encodes a solid red image of the given size as PNG in memory and returns it as a base64 data
    // URL, the picture source the tests below expect to survive.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64());
}

QString htmlOf(const QTextDocument &document)
{
    QList<Attachment> pictures;
    // The 14 is the compose size in pixels: runs at that size are written with no size span.
    // Pictures found are appended to a list that is then thrown away.
    return RichText::html(document, QDir::tempPath(), pictures, 14, countingUuids());
}

} // namespace

// The HTML of outgoing mail from the composer's document and the import of HTML into it.
class tst_RichText : public QObject
{
    Q_OBJECT

private slots:
    void html_data();
    void html();
    void pictures();
    void roundTrip_data();
    void roundTrip();
    void imports_data();
    void imports();
    void plain();
};

void tst_RichText::html_data()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<QString>("expected");

    // Wraps one insertText call as a Build, so most rows need one expression: the characters go in
    // at the cursor with the given format.
    const auto text = [](const QString &characters, const QTextCharFormat &format = {}) -> Build {
        return [=](QTextCursor &cursor) { cursor.insertText(characters, format); };
    };
    // An empty document writes as an empty string, not as an empty div.
    QTest::newRow("empty") << Build([](QTextCursor &) {}) << u""_qs;
    QTest::newRow("one paragraph") << text(u"Hello"_qs) << u"<div>Hello</div>"_qs;
    // The trailing newline leaves an empty last paragraph, which is dropped. An empty paragraph
    // between others instead becomes a div holding a br.
    QTest::newRow("final line break") << text(u"Hello\n"_qs) << u"<div>Hello</div>"_qs;
    QTest::newRow("empty middle line") << text(u"a\n\nb"_qs) << u"<div>a</div><div><br></div><div>b</div>"_qs;
    // U+2028 separates lines inside one block, so it becomes a br within the same div.
    QTest::newRow("soft line break") << text(u"a\u2028b"_qs) << u"<div>a<br>b</div>"_qs;
    QTest::newRow("escapes") << text(u"<a> & \"b\" it's"_qs) << u"<div>&lt;a&gt; &amp; &quot;b&quot; it's</div>"_qs;
    QTest::newRow("no-break space") << text(u"10\u00A0km"_qs) << u"<div>10&nbsp;km</div>"_qs;
    // Runs of spaces alternate plain space and &nbsp;, starting with a plain one: three spaces
    // give " &nbsp; " and four give " &nbsp; &nbsp;".
    QTest::newRow("runs of spaces") << text(u"a   b    c"_qs) << u"<div>a &nbsp; b &nbsp; &nbsp;c</div>"_qs;
    QTest::newRow("centred") << Build([](QTextCursor &c) {
        paragraph(c, Qt::AlignHCenter);
        c.insertText(u"Hi"_qs);
    }) << u"<div style=\"text-align:center\">Hi</div>"_qs;
    QTest::newRow("right") << Build([](QTextCursor &c) {
        paragraph(c, Qt::AlignRight);
        c.insertText(u"Hi"_qs);
    }) << u"<div style=\"text-align:right\">Hi</div>"_qs;
    // Only centre and right alignment are written; justified text gets a plain div.
    QTest::newRow("justified") << Build([](QTextCursor &c) {
        paragraph(c, Qt::AlignJustify);
        c.insertText(u"Hi"_qs);
    }) << u"<div>Hi</div>"_qs;
    QTest::newRow("bullets then text") << Build([](QTextCursor &c) {
        listItems(c, QTextListFormat::ListDisc, { u"one"_qs, u"two"_qs });
        c.insertBlock(QTextBlockFormat());
        c.insertText(u"three"_qs);
    }) << u"<ul><li>one</li><li>two</li></ul><div>three</div>"_qs;
    QTest::newRow("bullets then numbers") << Build([](QTextCursor &c) {
        listItems(c, QTextListFormat::ListDisc, { u"a"_qs });
        c.insertBlock(QTextBlockFormat());
        listItems(c, QTextListFormat::ListDecimal, { u"b"_qs, u"c"_qs });
    }) << u"<ul><li>a</li></ul><ol><li>b</li><li>c</li></ol>"_qs;
    QTest::newRow("empty list item") << Build([](QTextCursor &c) {
        listItems(c, QTextListFormat::ListDisc, { u""_qs, u"x"_qs });
    }) << u"<ul><li></li><li>x</li></ul>"_qs;
    // Without the ListMarker property, Qt's own decimal style still gives an ol. The leading tab
    // stays in the item because there is no literal marker to strip.
    QTest::newRow("imported list without markers") << Build([](QTextCursor &c) {
        c.createList(QTextListFormat::ListDecimal);
        c.insertText(u"\tone"_qs);
    }) << u"<ol><li>\tone</li></ol>"_qs;
    QTest::newRow("bold") << text(u"bold"_qs, bold()) << u"<div><b>bold</b></div>"_qs;
    // Italic is written outside bold; the "all wrappers" row gives the full nesting order.
    QTest::newRow("bold italic") << text(u"x"_qs, with(bold(), [](auto &f) { f.setFontItalic(true); }))
                                 << u"<div><i><b>x</b></i></div>"_qs;
    // Documents hold points; the writer speaks whole pixels (10.8 pt is 14.4 px).
    QTest::newRow("compose size") << text(u"x"_qs, with({}, [](auto &f) { f.setFontPointSize(10.8); }))
                                  << u"<div>x</div>"_qs;
    // 13.6 pt times 4/3 is about 18.13 px, which rounds to 18. That differs from the compose size
    // of 14, so it is written as a span.
    QTest::newRow("size 18") << text(u"x"_qs, with({}, [](auto &f) { f.setFontPointSize(13.6); }))
                             << u"<div><span style=\"font-size:18px\">x</span></div>"_qs;
    QTest::newRow("serif") << text(u"x"_qs, with({}, [](auto &f) { f.setFontFamilies(QStringList { u"serif"_qs }); }))
                           << u"<div><span style=\"font-family:'New York',Georgia,'Times New Roman',serif\">x</span>"
                              "</div>"_qs;
    QTest::newRow("mono") << text(u"x"_qs, with({}, [](auto &f) { f.setFontFixedPitch(true); }))
                          << u"<div><span style=\"font-family:ui-monospace,Menlo,Consolas,monospace\">x</span>"
                             "</div>"_qs;
    // A face named like sans serif counts as the system family, which is written with no
    // font-family at all.
    QTest::newRow("sans serif is system")
        << text(u"x"_qs, with({}, [](auto &f) { f.setFontFamilies(QStringList { u"DejaVu Sans Serif"_qs }); }))
        << u"<div>x</div>"_qs;
    QTest::newRow("underline and strike") << text(u"x"_qs, with({}, [](auto &f) {
        f.setFontUnderline(true);
        f.setFontStrikeOut(true);
    })) << u"<div><s><u>x</u></s></div>"_qs;
    QTest::newRow("red") << text(u"Red"_qs, with({}, [](auto &f) { f.setForeground(QColor(229, 72, 77)); }))
                         << u"<div><span style=\"color:#E5484D\">Red</span></div>"_qs;
    // Black, white and this light grey are each expected to produce no colour span.
    for (const char *colour : { "#000000", "#ffffff", "#dfdfdf" })
        QTest::addRow("%s text", colour) << text(
            u"x"_qs, with({}, [=](auto &f) { f.setForeground(QColor(QLatin1StringView(colour))); }))
                                         << u"<div>x</div>"_qs;
    QTest::newRow("highlight") << text(u"m"_qs, with({}, [](auto &f) { f.setBackground(QColor(255, 243, 163)); }))
                               << u"<div><span style=\"background:#FFF3A3\">m</span></div>"_qs;
    // The href is escaped like text: & becomes &amp; and the quotes become &quot;.
    QTest::newRow("link") << text(u"here"_qs, link(u"https://a.example/?x=1&y=\"2\""_qs))
                          << u"<div><a href=\"https://a.example/?x=1&amp;y=&quot;2&quot;\">here</a></div>"_qs;
    // Underline on a link is not written as u; the a element alone is expected.
    QTest::newRow("underlined link") << text(
        u"here"_qs, with(link(u"mailto:a@b.example"_qs), [](auto &f) { f.setFontUnderline(true); }))
                                     << u"<div><a href=\"mailto:a@b.example\">here</a></div>"_qs;
    // Adjacent runs with the same href are not merged, so each run gets its own a element.
    QTest::newRow("link over two runs") << Build([](QTextCursor &c) {
        c.insertText(u"a"_qs, link(u"https://x.example"_qs));
        c.insertText(u"b"_qs, with(link(u"https://x.example"_qs), [](auto &f) { f.setFontWeight(QFont::Bold); }));
    }) << u"<div><a href=\"https://x.example\">a</a><a href=\"https://x.example\"><b>b</b></a></div>"_qs;
    // A javascript: target keeps its text but loses the link.
    QTest::newRow("javascript link is text")
        << text(u"run"_qs, link(u"javascript:alert(1)"_qs)) << u"<div>run</div>"_qs;
    QTest::newRow("all wrappers, outside in")
        << text(u"w"_qs,
               with(link(u"https://x.example/?a&b"_qs),
                   [](auto &f) {
                       f.setFontWeight(QFont::Bold);
                       f.setFontItalic(true);
                       f.setForeground(QColor(229, 72, 77));
                       f.setBackground(QColor(255, 243, 163));
                   }))
        << u"<div><a href=\"https://x.example/?a&amp;b\"><span style=\"background:#FFF3A3\"><span "
           "style=\"color:#E5484D\"><i><b>w</b></i></span></span></a></div>"_qs;
    // The centring of the signature paragraph is not written. The block becomes a div with the
    // fc-signature class and the fixed grey colour.
    QTest::newRow("signature paragraph") << Build([](QTextCursor &c) {
        c.insertText(u"Hi"_qs);
        c.insertBlock();
        paragraph(c, Qt::AlignHCenter);
        c.insertText(u"--"_qs, signature());
    }) << u"<div>Hi</div><div class=\"fc-signature\" style=\"color:#6E6E73\">--</div>"_qs;
    // Inside a signature paragraph the run's own colour is dropped, while its background survives
    // as a span.
    QTest::newRow("signature run keeps highlight, not colour") << text(u"s"_qs, with(signature(), [](auto &f) {
        f.setForeground(QColor(229, 72, 77));
        f.setBackground(QColor(255, 243, 163));
    })) << u"<div class=\"fc-signature\" style=\"color:#6E6E73\"><span style=\"background:#FFF3A3\">s</span></div>"_qs;
    // A signature run that shares its paragraph with ordinary text does not make the paragraph a
    // signature, and its colour is dropped as well.
    QTest::newRow("signature run inside a paragraph") << Build([](QTextCursor &c) {
        c.insertText(u"a "_qs);
        c.insertText(u"b"_qs, with(signature(), [](auto &f) { f.setForeground(QColor(229, 72, 77)); }));
    }) << u"<div>a b</div>"_qs;
    // A picture named by a file URL is left out of the HTML, and the text around it stays.
    QTest::newRow("file picture is dropped") << Build([](QTextCursor &c) {
        c.insertText(u"a"_qs);
        c.insertImage(u"file:///etc/hostname"_qs);
    }) << u"<div>a</div>"_qs;
}

void tst_RichText::html()
{
    QFETCH(Build, build);
    QFETCH(QString, expected);
    QTextDocument document;
    QTextCursor cursor(&document);
    // Each row starts from an empty document with the cursor at position 0.
    build(cursor);
    QCOMPARE(htmlOf(document), expected);
}

// Pictures become inline PNG attachments with fixed names, referenced by content id, at most 600 wide.
void tst_RichText::pictures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Outgoing is only named here, not created; the files checked below are expected inside it.
    const QString folder = dir.filePath(u"Outgoing"_qs);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(u"see "_qs);
    QTextImageFormat wide;
    wide.setName(pngDataUrl(1200, 10));
    cursor.insertImage(wide);
    QTextImageFormat narrow;
    narrow.setName(pngDataUrl(400, 10));
    // A set width of 320.7 is expected as width="320", and the 1200-wide picture without a set
    // width as 600.
    narrow.setWidth(320.7);
    cursor.insertImage(narrow);
    // The same format inserted twice still gives two attachments with ids of their own.
    cursor.insertImage(narrow);

    // The list already holds one attachment. html() appends after it, and the expected file names
    // continue the count at image-2.
    QList<Attachment> pictures { Attachment {} };
    const QString html = RichText::html(document, folder, pictures, 14, countingUuids());

    QCOMPARE(html,
        u"<div>see <img src=\"cid:abcdef01-0000-4000-8000-000000000000@wrenfield\" width=\"600\" "
        "style=\"max-width:100%\"><img src=\"cid:abcdef03-0000-4000-8000-000000000000@wrenfield\" "
        "width=\"320\" style=\"max-width:100%\"><img src=\"cid:abcdef05-0000-4000-8000-000000000000"
        "@wrenfield\" width=\"320\" style=\"max-width:100%\"></div>"_qs);
    // One attachment from before plus one for each of the three pictures.
    QCOMPARE(pictures.size(), 4);
    const QStringList names { u"image-2.png"_qs, u"image-3.png"_qs, u"image-4.png"_qs };
    for (int i = 1; i < 4; ++i) {
        const Attachment &picture = pictures[i];
        // Each picture draws two ids from the counter: picture i gets content id number 2i-1 and
        // attachment id 2i, so the third picture has 05 and 06.
        const QString number = QString::number(2 * i - 1).rightJustified(2, u'0');
        QCOMPARE(picture.filename, names[i - 1]);
        QCOMPARE(picture.id, u"ABCDEF%1-0000-4000-8000-000000000000"_qs.arg(2 * i, 2, 10, QChar(u'0')));
        // The content id is the lower-case form of the odd-numbered id, followed by a fixed domain
        // suffix.
        QCOMPARE(picture.contentID, u"abcdef"_qs + number + u"-0000-4000-8000-000000000000@wrenfield"_qs);
        QCOMPARE(picture.mimeType, u"image/png"_qs);
        QVERIFY(picture.isInline);
        // The file on disk is named after the first group of the content id, for example
        // abcdef03.png for the second picture.
        QCOMPARE(picture.localPath, QDir(folder).filePath(u"abcdef"_qs + number + u".png"_qs));
        QFile file(*picture.localPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The recorded size must equal the bytes on disk, and those bytes must decode as a PNG.
        QCOMPARE(file.size(), picture.size);
        QVERIFY(!QImage::fromData(file.readAll(), "PNG").isNull());
    }
}

// Our own HTML read back and written again gives the same bytes.
void tst_RichText::roundTrip_data()
{
    QTest::addColumn<QString>("html");
    // Each row is named by its first 40 characters. Together the rows cover the constructs the
    // html rows produce: breaks, spaces, alignment, both list kinds, character traits, size,
    // faces, colours, links and escapes.
    for (const QString &html : {
             u"<div>Hello</div><div><br></div><div>b &nbsp; c</div>"_qs,
             u"<div style=\"text-align:center\">Hi</div><div style=\"text-align:right\">R</div>"_qs,
             u"<ul><li>one</li><li>two</li></ul><ol><li>a</li></ol><div>after</div>"_qs,
             u"<div><i><b>x</b></i> <s><u>y</u></s></div>"_qs,
             u"<div><span style=\"font-size:18px\">big</span> "
             "<span style=\"font-family:ui-monospace,Menlo,Consolas,monospace\">code</span></div>"_qs,
             u"<div><span style=\"font-family:'New York',Georgia,'Times New Roman',serif\">serif</span></div>"_qs,
             u"<div><span style=\"background:#FFF3A3\"><span style=\"color:#E5484D\">Red</span></span></div>"_qs,
             u"<div><a href=\"https://x.example/?a&amp;b\">x</a> <a href=\"mailto:a@b.example\">m</a></div>"_qs,
             u"<div>a<br>b &lt;&amp;&gt; &quot;q&quot;</div>"_qs,
         })
        QTest::newRow(qPrintable(html.left(40))) << html;
}

void tst_RichText::roundTrip()
{
    QFETCH(QString, html);
    // attributed() parses the HTML into a document. Writing it again with size 14 and a fresh
    // counter must give back the exact input.
    const auto document = RichText::attributed(html);
    QCOMPARE(htmlOf(*document), html);
}

// Imported HTML reaches no file or server and keeps links of the three safe schemes only.
void tst_RichText::imports_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("pictures");
    // A p element becomes a div.
    QTest::newRow("paragraph") << u"<p>Hi</p>"_qs << u"<div>Hi</div>"_qs << 0;
    // br elements after the last paragraph leave no empty divs behind.
    QTest::newRow("trailing breaks") << u"<p>Hi</p><br><br>"_qs << u"<div>Hi</div>"_qs << 0;
    // Only the body's paragraph text arrives; the script content does not.
    QTest::newRow("whole document, script")
        << u"<html><body><p>a</p><script>x()</script></body></html>"_qs << u"<div>a</div>"_qs << 0;
    QTest::newRow("javascript link") << u"<a href=\"javascript:alert(1)\">go</a>"_qs << u"<div>go</div>"_qs << 0;
    QTest::newRow("file link") << u"<a href=\"file:///etc/passwd\">f</a>"_qs << u"<div>f</div>"_qs << 0;
    // A relative target loses its link but keeps its text.
    QTest::newRow("relative link") << u"<a href=\"page.html\">p</a>"_qs << u"<div>p</div>"_qs << 0;
    // The scheme is matched without regard to case, and the href is kept as written.
    QTest::newRow("upper-case https link")
        << u"<a href=\"HTTPS://x.example/\">x</a>"_qs << u"<div><a href=\"HTTPS://x.example/\">x</a></div>"_qs << 0;
    // Pictures from files, relative paths and remote URLs, and data URLs that do not decode, are
    // dropped. The text on either side is joined.
    QTest::newRow("file picture") << u"<p>a<img src=\"file:///etc/hostname\">b</p>"_qs << u"<div>ab</div>"_qs << 0;
    QTest::newRow("relative picture") << u"<p>a<img src=\"pic.png\">b</p>"_qs << u"<div>ab</div>"_qs << 0;
    QTest::newRow("remote picture") << u"<p>a<img src=\"https://tracker.example/p.gif\">b</p>"_qs << u"<div>ab</div>"_qs
                                    << 0;
    QTest::newRow("broken data picture") << u"<p>a<img src=\"data:image/png;base64,AAAA\">b</p>"_qs
                                         << u"<div>ab</div>"_qs << 0;
    // A valid data URL picture becomes an attachment with content id 01, written at its own width
    // of 20.
    QTest::newRow("data picture") << u"<p>a<img src=\""_qs + pngDataUrl(20, 10) + u"\"></p>"_qs
                                  << u"<div>a<img src=\"cid:abcdef01-0000-4000-8000-000000000000@wrenfield\" "
                                     "width=\"20\" style=\"max-width:100%\"></div>"_qs
                                  << 1;
}

void tst_RichText::imports()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QFETCH(int, pictures);
    QTemporaryDir dir;
    const auto document = RichText::attributed(html);
    QList<Attachment> inlineOut;
    // Any attachment file goes into the temporary folder; the number of inline attachments must
    // match the pictures column.
    QCOMPARE(RichText::html(*document, dir.path(), inlineOut, 14, countingUuids()), expected);
    QCOMPARE(inlineOut.size(), pictures);
}

void tst_RichText::plain()
{
    // plain() builds a document from text at size 16. The text comes back unchanged, angle
    // brackets and empty line included.
    const auto document = RichText::plain(u"a <b>\n\nc"_qs, 16);
    QCOMPARE(document->toPlainText(), u"a <b>\n\nc"_qs);
    QList<Attachment> pictures;
    // With compose size 16 the runs need no span. With 12 each non-empty paragraph carries a 16px
    // span, while the empty one stays a bare br.
    QCOMPARE(RichText::html(*document, QDir::tempPath(), pictures, 16),
        u"<div>a &lt;b&gt;</div><div><br></div><div>c</div>"_qs);
    QCOMPARE(RichText::html(*document, QDir::tempPath(), pictures, 12),
        u"<div><span style=\"font-size:16px\">a &lt;b&gt;</span></div><div><br></div>"
        "<div><span style=\"font-size:16px\">c</span></div>"_qs);
    // Building the document leaves no undo step.
    QVERIFY(!document->isUndoAvailable());
}

QTEST_MAIN(tst_RichText)
#include "tst_RichText.moc"
