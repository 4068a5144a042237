/*
 * Runs the TextFormat commands against a TextView over a QTextDocument and checks the result
 * through RichText::html, the plain text, the block formats or the view's selection. Most tests
 * build a document with a cursor, select a range with view.select, run one command and compare the
 * output. The commands test also checks that one undo returns the previous HTML. The caret tests
 * check that only the view's typing formats change. The list tests follow the composer's
 * convention that each item's text starts with a tab, a literal marker and another tab, on a block
 * with a hanging indent.
 */
#include "RichText.h"
#include "TextFormat.h"
#include "TextView.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

using Build = std::function<void(QTextCursor &)>;
using Command = std::function<void(TextView &)>;
// Registers both callback types, so a row can carry a document builder and a command to run.
Q_DECLARE_METATYPE(Build)
Q_DECLARE_METATYPE(Command)

namespace {

QString htmlOf(const QTextDocument &document)
{
    QList<Attachment> pictures;
    // Leaves out the compose size and the id generator, so the defaults of html() apply.
    return RichText::html(document, QDir::tempPath(), pictures);
}

QTextCharFormat bold()
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

Build text(const QString &characters, const QTextCharFormat &format = {})
{
    return [=](QTextCursor &cursor) { cursor.insertText(characters, format); };
}

// Inserts the runs in order, each with its own format, so one paragraph can mix bold and plain
// characters.
Build runs(const QList<std::pair<QString, QTextCharFormat>> &parts)
{
    return [=](QTextCursor &cursor) {
        for (const auto &[characters, format] : parts)
            cursor.insertText(characters, format);
    };
}

} // namespace

// The formatting commands on a text view: selections, the caret's typing format, lists and undo.
class tst_TextFormat : public QObject
{
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void caretChangesOnlyTheTypingFormat_data();
    void caretChangesOnlyTheTypingFormat();
    void lists();
    void listOnEmptyDocument();
    void listAtACaret_data();
    void listAtACaret();
    void returnInAList_data();
    void returnInAList();
    void links_data();
    void links();
    void pictures_data();
    void pictures();
    void familyOf_data();
    void familyOf();
    void readOnlyViewRefuses();
};

// Each command over a selection, seen through the mail HTML it leaves; undoing it once restores the text.
void tst_TextFormat::commands_data()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("expected");

    // An empty format, for runs that should carry nothing.
    const QTextCharFormat plain;
    QTest::newRow("bold on") << text(u"ab"_qs) << 0 << 2
                             << Command([](TextView &v) { TextFormat::toggle(v, TextFormat::Trait::bold); })
                             << u"<div><b>ab</b></div>"_qs;
    // The first selected character decides the toggle: when it is bold, bold is removed from the
    // whole selection; when it is plain, bold is applied to all of it.
    QTest::newRow("bold: first character decides off")
        << runs({ { u"a"_qs, bold() }, { u"b"_qs, plain } }) << 0 << 2
        << Command([](TextView &v) { TextFormat::toggle(v, TextFormat::Trait::bold); }) << u"<div>ab</div>"_qs;
    QTest::newRow("bold: first character decides on")
        << runs({ { u"a"_qs, plain }, { u"b"_qs, bold() } }) << 0 << 2
        << Command([](TextView &v) { TextFormat::toggle(v, TextFormat::Trait::bold); }) << u"<div><b>ab</b></div>"_qs;
    QTest::newRow("italic on part") << text(u"abc"_qs) << 1 << 2
                                    << Command([](TextView &v) { TextFormat::toggle(v, TextFormat::Trait::italic); })
                                    << u"<div>a<i>b</i>c</div>"_qs;
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    // A wave underline counts as underlined, so the toggle turns underline off over both
    // characters.
    QTest::newRow("underline off over any underline")
        << runs({ { u"a"_qs, wavy }, { u"b"_qs, plain } }) << 0 << 2
        << Command([](TextView &v) { TextFormat::toggle(v, TextFormat::Line::underline); }) << u"<div>ab</div>"_qs;
    // A wave underline left in place is still written as u, outside the new italic.
    QTest::newRow("wavy underline is written") << text(u"a"_qs, wavy) << 0 << 1 << Command([](TextView &v) {
        TextFormat::toggle(v, TextFormat::Trait::italic);
    }) << u"<div><u><i>a</i></u></div>"_qs;
    QTest::newRow("strike on") << text(u"ab"_qs) << 0 << 2
                               << Command([](TextView &v) { TextFormat::toggle(v, TextFormat::Line::strikethrough); })
                               << u"<div><s>ab</s></div>"_qs;
    // Entry 1 of colours() is expected to be the red written as #E5484D.
    QTest::newRow("red") << text(u"Red"_qs) << 0 << 3
                         << Command([](TextView &v) { TextFormat::colour(v, TextFormat::colours()[1].second); })
                         << u"<div><span style=\"color:#E5484D\">Red</span></div>"_qs;
    QTextCharFormat red;
    red.setForeground(QColor(229, 72, 77));
    // nullopt removes the foreground, so no colour span is written.
    QTest::newRow("default colour is no colour")
        << text(u"x"_qs, red) << 0 << 1 << Command([](TextView &v) { TextFormat::colour(v, std::nullopt); })
        << u"<div>x</div>"_qs;
    // Entry 1 of highlights() is expected to be the yellow written as #FFF3A3.
    QTest::newRow("yellow highlight") << text(u"m"_qs) << 0 << 1 << Command([](TextView &v) {
        TextFormat::highlight(v, TextFormat::highlights()[1].second);
    }) << u"<div><span style=\"background:#FFF3A3\">m</span></div>"_qs;
    QTextCharFormat marked;
    marked.setBackground(QColor(255, 243, 163));
    QTest::newRow("no highlight") << text(u"m"_qs, marked) << 0 << 1
                                  << Command([](TextView &v) { TextFormat::highlight(v, std::nullopt); })
                                  << u"<div>m</div>"_qs;
    QTextCharFormat boldItalic = bold();
    boldItalic.setFontItalic(true);
    QTest::newRow("size 18 keeps bold italic")
        << text(u"x"_qs, boldItalic) << 0 << 1 << Command([](TextView &v) { TextFormat::size(v, 18); })
        << u"<div><span style=\"font-size:18px\"><i><b>x</b></i></span></div>"_qs;
    QTextCharFormat big;
    big.setFontPointSize(24);
    // Size 0 removes the run's own size, so it falls back to the compose size and needs no span.
    QTest::newRow("size 0 is the compose size")
        << text(u"x"_qs, big) << 0 << 1 << Command([](TextView &v) { TextFormat::size(v, 0); }) << u"<div>x</div>"_qs;
    QTest::newRow("serif keeps bold italic")
        << text(u"x"_qs, boldItalic) << 0 << 1
        << Command([](TextView &v) { TextFormat::family(v, TextFormat::Family::serif); })
        << u"<div><span style=\"font-family:'New York',Georgia,'Times New "
           "Roman',serif\"><i><b>x</b></i></span></div>"_qs;
    QTextCharFormat pasted;
    pasted.setFontFamilies(QStringList { u"Courier New"_qs });
    pasted.setFontFixedPitch(true);
    // Choosing system drops both the pasted face and its fixed pitch, leaving no font-family in
    // the HTML.
    QTest::newRow("system over a pasted face")
        << text(u"x"_qs, pasted) << 0 << 1
        << Command([](TextView &v) { TextFormat::family(v, TextFormat::Family::system); }) << u"<div>x</div>"_qs;
    // Position 1 is the end of "a", so only the first paragraph is aligned.
    QTest::newRow("align at a caret aligns its paragraph")
        << text(u"a\nb"_qs) << 1 << 1 << Command([](TextView &v) { TextFormat::align(v, Qt::AlignRight); })
        << u"<div style=\"text-align:right\">a</div><div>b</div>"_qs;
    // Positions 0 to 3 run from "a" into "b"; "c" starts at 4 and stays unaligned.
    QTest::newRow("centre two paragraphs")
        << text(u"a\nb\nc"_qs) << 0 << 3 << Command([](TextView &v) { TextFormat::align(v, Qt::AlignHCenter); })
        << u"<div style=\"text-align:center\">a</div><div style=\"text-align:center\">b"
           "</div><div>c</div>"_qs;
    QTextCharFormat everything = bold();
    everything.setForeground(QColor(229, 72, 77));
    everything.setFontUnderline(true);
    everything.setBackground(QColor(255, 243, 163));
    everything.setFontPointSize(24);
    everything.setAnchor(true);
    everything.setAnchorHref(u"https://x.example"_qs);
    // Bold, colour, underline, highlight and size are cleared, while the anchor and its href
    // remain.
    QTest::newRow("clear keeps the link")
        << text(u"w"_qs, everything) << 0 << 1 << Command([](TextView &v) { TextFormat::clear(v); })
        << u"<div><a href=\"https://x.example\">w</a></div>"_qs;
    // Position 5 lies inside "two", so both paragraphs become items.
    QTest::newRow("bullets") << text(u"one\ntwo"_qs) << 0 << 5
                             << Command([](TextView &v) { TextFormat::list(v, QTextListFormat::ListDisc); })
                             << u"<ul><li>one</li><li>two</li></ul>"_qs;
    // A caret at 0 lists only the first paragraph. Its bold run stays in the item, and the next
    // paragraph stays a div.
    QTest::newRow("numbers keep the text's format")
        << runs({ { u"a"_qs, bold() }, { u"\nb"_qs, plain } }) << 0 << 0
        << Command([](TextView &v) { TextFormat::list(v, QTextListFormat::ListDecimal); })
        << u"<ol><li><b>a</b></li></ol><div>b</div>"_qs;
    QTest::newRow("link the selection") << text(u"see here"_qs) << 4 << 8 << Command([](TextView &v) {
        QVERIFY(TextFormat::addLink(v, u"example.org"_qs));
    }) << u"<div>see <a href=\"https://example.org\">here</a></div>"_qs;
}

void tst_TextFormat::commands()
{
    QFETCH(Build, build);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(Command, command);
    QFETCH(QString, expected);
    QTextDocument document;
    QTextCursor cursor(&document);
    build(cursor);
    // With the stacks cleared after building, the single undo below can only reverse the command.
    document.clearUndoRedoStacks();
    const QString before = htmlOf(document);
    TextView view(&document);
    view.select(start, end);

    command(view);

    QCOMPARE(htmlOf(document), expected);
    document.undo();
    QCOMPARE(htmlOf(document), before);
    // No undo step is left, so the command was recorded as exactly one step.
    QVERIFY(!document.isUndoAvailable());
}

void tst_TextFormat::caretChangesOnlyTheTypingFormat_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("typed");
    QTest::newRow("bold") << Command([](TextView &v) { TextFormat::toggle(v, TextFormat::Trait::bold); })
                          << u"<div>ab<b>X</b></div>"_qs;
    QTest::newRow("underline") << Command([](TextView &v) { TextFormat::toggle(v, TextFormat::Line::underline); })
                               << u"<div>ab<u>X</u></div>"_qs;
    QTest::newRow("size") << Command([](TextView &v) { TextFormat::size(v, 24); })
                          << u"<div>ab<span style=\"font-size:24px\">X</span></div>"_qs;
    QTest::newRow("mono") << Command([](TextView &v) { TextFormat::family(v, TextFormat::Family::mono); })
                          << u"<div>ab<span style=\"font-family:ui-monospace,Menlo,Consolas,monospace\">X</span>"
                             "</div>"_qs;
}

void tst_TextFormat::caretChangesOnlyTheTypingFormat()
{
    QFETCH(Command, command);
    QFETCH(QString, typed);
    QTextDocument document;
    QTextCursor(&document).insertText(u"ab"_qs);
    document.clearUndoRedoStacks();
    TextView view(&document);
    // A caret after "ab", with no selection.
    view.select(2, 2);

    command(view);
    // With only a caret, the document is unchanged and no undo step is recorded.
    QCOMPARE(htmlOf(document), u"<div>ab</div>"_qs);
    QCOMPARE(document.availableUndoSteps(), 0);

    // What the editor does with a typed character: the typing format applies to it.
    QTextCursor at = view.cursor();
    at.setBlockFormat(view.typingBlockFormat);
    at.insertText(u"X"_qs, view.typingFormat);
    QCOMPARE(htmlOf(document), typed);
}

void tst_TextFormat::lists()
{
    QTextDocument document;
    QTextCursor(&document).insertText(u"intro\none\ntwo"_qs);
    TextView view(&document);
    // Only the later paragraphs are a list: the first decides, so the command starts one over all three.
    view.select(6, 13);
    // Positions 6 to 13 cover "one" and "two". The next select spans the whole text, whose last
    // position is characterCount minus one.
    TextFormat::list(view, QTextListFormat::ListDecimal);
    view.select(0, document.characterCount() - 1);
    TextFormat::list(view, QTextListFormat::ListDecimal);
    // Old markers are not replaced: each new marker goes in front, so "one" ends up as
    // "\t2.\t\t1.\tone".
    QCOMPARE(document.toPlainText(), u"\t1.\tintro\n\t2.\t\t1.\tone\n\t3.\t\t2.\ttwo"_qs);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QVERIFY(block.textList());
        QCOMPARE(block.textList(), document.begin().textList());
        // Each item has a left margin of 22 and a text indent of -18, a hanging indent that starts
        // the marker line at 4.
        QCOMPARE(block.blockFormat().leftMargin(), 22.0);
        QCOMPARE(block.blockFormat().leftMargin() + block.blockFormat().textIndent(), 4.0);
    }
    // The writer strips only the leading marker of each item, and the older marker stays in the
    // item's text.
    QCOMPARE(htmlOf(document), u"<ol><li>intro</li><li>\t1.\tone</li><li>\t2.\ttwo</li></ol>"_qs);

    // Again: the list and its indents go, the markers stay text.
    TextFormat::list(view, QTextListFormat::ListDecimal);
    // Running the command again on a full list turns every block back into a plain paragraph with
    // no margin.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QVERIFY(!block.textList());
        QCOMPARE(block.blockFormat().leftMargin(), 0.0);
    }
    QCOMPARE(htmlOf(document), u"<div>\t1.\tintro</div><div>\t2.\t\t1.\tone</div><div>\t3.\t\t2.\ttwo</div>"_qs);
}

void tst_TextFormat::listOnEmptyDocument()
{
    QTextDocument document;
    TextView view(&document);
    // On an empty document the command inserts a bullet marker and puts the caret after its three
    // characters.
    TextFormat::list(view, QTextListFormat::ListDisc);
    QCOMPARE(document.toPlainText(), u"\t•\t"_qs);
    QCOMPARE(view.selectionStart(), 3);
    QTextCursor at = view.cursor();
    at.insertText(u"first"_qs, view.typingFormat);
    // The new block stays in the list. Typing a literal marker, as the editor would, is enough for
    // the writer to give it an li of its own.
    at.insertBlock();
    at.insertText(u"\t•\tsecond"_qs);
    QCOMPARE(htmlOf(document), u"<ul><li>first</li><li>second</li></ul>"_qs);
}

// A caret stays at its place in the paragraph's text, after the new marker, so typing keeps the marker.
void tst_TextFormat::listAtACaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    // Caret 0 is on the empty first line, which gets the marker; the signature lines below stay
    // plain.
    QTest::newRow("empty line above a signature") << u"\n-- \nAnn"_qs << 0 << u"\t•\tX\n-- \nAnn"_qs;
    QTest::newRow("inside a word") << u"hello"_qs << 2 << u"\t•\theXllo"_qs;
    // Position 11 is after "hello" at the end of the second paragraph, so only that paragraph gets
    // the marker.
    QTest::newRow("end of the last line") << u"intro\nhello"_qs << 11 << u"intro\n\t•\thelloX"_qs;
}

void tst_TextFormat::listAtACaret()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    TextView view(&document);
    view.select(caret, caret);
    TextFormat::list(view, QTextListFormat::ListDisc);
    // The command leaves a caret, not a selection, so the typed X replaces nothing.
    QCOMPARE(view.selectionStart(), view.selectionEnd());
    view.insert(u"X"_qs, view.typingFormat);
    QCOMPARE(document.toPlainText(), typed);
}

// Return in an item of our lists: a new item with the next marker, or the end of the list on an item
// holding only its marker; outside a list the edit breaks the line itself.
void tst_TextFormat::returnInAList_data()
{
    QTest::addColumn<QString>("items"); // made a list, one item per line; "-" leaves it plain
    QTest::addColumn<int>("marker");
    QTest::addColumn<int>("caret"); // counted from the end when negative, as is caretAfter
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<bool>>("listed");
    QTest::addColumn<int>("caretAfter");
    // The styles are kept as ints for the int column and cast back to a style when the list is
    // made.
    const int disc = QTextListFormat::ListDisc;
    const int decimal = QTextListFormat::ListDecimal;
    QTest::newRow("continues a bulleted list")
        << u"one"_qs << disc << -1 << true << u"\t•\tone\n\t•\t"_qs << QList<bool>{true, true} << -1;
    QTest::newRow("numbers the next item")
        << u"one\ntwo"_qs << decimal << -1 << true << u"\t1.\tone\n\t2.\ttwo\n\t3.\t"_qs << QList<bool>{true, true, true}
        << -1;
    // Caret 6 is after the three marker characters and "one". The new item starts at 7 with its
    // marker, so the caret lands at 10, before "two".
    QTest::newRow("splits an item at the caret")
        << u"onetwo"_qs << disc << 6 << true << u"\t•\tone\n\t•\ttwo"_qs << QList<bool>{true, true} << 10;
    // At 0 the caret is before the marker, so "\t•\t" stays alone in the first block (0 to 2,
    // separator at 3). The caret lands at 7, after the second marker and before "one".
    QTest::newRow("at an item's start the marker stays with its text")
        << u"one"_qs << disc << 0 << true << u"\t•\t\n\t•\tone"_qs << QList<bool>{true, true} << 7;
    // "one\n" leaves a second item holding only its marker. Return there removes the marker and
    // the list from that block, and the command still reports it handled the key.
    QTest::newRow("an empty item ends the list")
        << u"one\n"_qs << disc << -1 << true << u"\t•\tone\n"_qs << QList<bool>{true, false} << -1;
    QTest::newRow("an empty numbered item ends the list")
        << u"one\n"_qs << decimal << -1 << true << u"\t1.\tone\n"_qs << QList<bool>{true, false} << -1;
    // In plain text the command returns false and changes nothing, so the edit breaks the line
    // itself.
    QTest::newRow("outside a list") << u"-"_qs << disc << -1 << false << u"plain"_qs << QList<bool>{false} << -1;
}

void tst_TextFormat::returnInAList()
{
    QFETCH(QString, items);
    QFETCH(int, marker);
    QFETCH(int, caret);
    QFETCH(bool, taken);
    QFETCH(QString, after);
    QFETCH(QList<bool>, listed);
    QFETCH(int, caretAfter);
    QTextDocument document;
    TextView view(&document);
    if (items == u"-"_qs) {
        QTextCursor(&document).insertText(u"plain"_qs);
    } else {
        QTextCursor(&document).insertText(items);
        // Selecting all of the text makes every line an item.
        view.select(0, document.characterCount() - 1);
        TextFormat::list(view, QTextListFormat::Style(marker));
    }
    // characterCount includes the final paragraph separator, so -1 maps to the end of the last
    // block.
    const auto place = [&document](int at) { return at < 0 ? document.characterCount() + at : at; };
    view.select(place(caret), place(caret));
    QCOMPARE(TextFormat::newParagraph(view), taken);
    QCOMPARE(document.toPlainText(), after);
    QList<bool> inList;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        inList.append(block.textList() != nullptr);
    QCOMPARE(inList, listed);
    // Leaving a list also resets the left margin to zero, while an item keeps 22.
    QCOMPARE(document.lastBlock().blockFormat().leftMargin(), listed.last() ? 22.0 : 0.0);
    // The caret is checked only when the command handled the key.
    if (taken) {
        QCOMPARE(view.selectionStart(), place(caretAfter));
        QCOMPARE(view.selectionEnd(), place(caretAfter));
    }
}

void tst_TextFormat::links_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("caret");
    QTest::newRow("bare host") << u"example.org"_qs << true << u"<div><a href=\"https://example.org\">ab</a></div>"_qs
                               << u"<div>ab<a href=\"https://example.org\">example.org</a></div>"_qs;
    // The spaces and tab around the address are trimmed for the href, and mailto: is put in front.
    // At a caret, though, the typed string is inserted as the link text exactly as given.
    QTest::newRow("address") << u" ann@example.org\t"_qs << true
                             << u"<div><a href=\"mailto:ann@example.org\">ab</a></div>"_qs
                             << u"<div>ab<a href=\"mailto:ann@example.org\"> ann@example.org\t</a></div>"_qs;
    QTest::newRow("http") << u"http://x.example/a"_qs << true << u"<div><a href=\"http://x.example/a\">ab</a></div>"_qs
                          << u"<div>ab<a href=\"http://x.example/a\">http://x.example/a</a></div>"_qs;
    // The ftp and javascript schemes are refused, and the document stays as it was.
    QTest::newRow("ftp refused") << u"ftp://x.example"_qs << false << u"<div>ab</div>"_qs << u"<div>ab</div>"_qs;
    QTest::newRow("javascript refused") << u"javascript://%0Aalert(1)"_qs << false << u"<div>ab</div>"_qs
                                        << u"<div>ab</div>"_qs;
    // A target that does not parse as a URL is refused as well.
    QTest::newRow("unparsable refused") << u"http://[::1"_qs << false << u"<div>ab</div>"_qs << u"<div>ab</div>"_qs;
    // Input of only spaces is accepted but changes nothing.
    QTest::newRow("only spaces") << u"  \t "_qs << true << u"<div>ab</div>"_qs << u"<div>ab</div>"_qs;
}

void tst_TextFormat::links()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, selected);
    QFETCH(QString, caret);
    // Each row runs twice on a fresh "ab": once with both characters selected, once with a caret
    // at 2.
    for (const auto &[start, expected] : { std::pair { 0, selected }, std::pair { 2, caret } }) {
        QTextDocument document;
        QTextCursor(&document).insertText(u"ab"_qs);
        TextView view(&document);
        view.select(start, 2);
        QCOMPARE(TextFormat::addLink(view, typed), accepted);
        QCOMPARE(htmlOf(document), expected);
    }
}

void tst_TextFormat::pictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSizeF>("shown");
    // 1000×500 is scaled to 480 wide and keeps its 2:1 ratio, so it is 240 high; 400×300 is
    // narrower than that and keeps its size.
    QTest::newRow("wide is scaled") << QSize(1000, 500) << QSizeF(480, 240);
    QTest::newRow("narrow keeps its size") << QSize(400, 300) << QSizeF(400, 300);
}

void tst_TextFormat::pictures()
{
    QFETCH(QSize, size);
    QFETCH(QSizeF, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"p.png"_qs);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(path));
    QTextDocument document;
    QTextCursor(&document).insertText(u"ab"_qs);
    TextView view(&document);
    // The selection covers "b", which the picture replaces with the object replacement character
    // U+FFFC.
    view.select(1, 2);

    QVERIFY(TextFormat::insertPicture(view, path));
    QCOMPARE(document.toPlainText(), u"a\uFFFC"_qs);
    QTextCursor at(&document);
    // charFormat at position 2 is the format of the character before it, which is the picture.
    at.setPosition(2);
    QCOMPARE(QSizeF(at.charFormat().toImageFormat().width(), at.charFormat().toImageFormat().height()), shown);
    QList<Attachment> inlineOut;
    const QString html = RichText::html(document, dir.filePath(u"Outgoing"_qs), inlineOut);
    QCOMPARE(inlineOut.size(), 1);
    // The written width attribute is the shown width cut to an int.
    QVERIFY(html.contains(u"width=\"%1\""_qs.arg(static_cast<int>(shown.width()))));

    // A path with no file behind it is refused, as is the same path with .txt appended.
    QVERIFY(!TextFormat::insertPicture(view, dir.filePath(u"missing.png"_qs)));
    QVERIFY(!TextFormat::insertPicture(view, path + u".txt"_qs));
}

void tst_TextFormat::familyOf_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("fixedPitch");
    QTest::addColumn<TextFormat::Family>("family");
    // No face and no fixed pitch count as the system family.
    QTest::newRow("none") << QStringList {} << false << TextFormat::Family::system;
    QTest::newRow("New York") << QStringList { u"New York"_qs, u"Georgia"_qs } << false << TextFormat::Family::serif;
    QTest::newRow("serif") << QStringList { u"serif"_qs } << false << TextFormat::Family::serif;
    QTest::newRow("sans serif") << QStringList { u"Sans Serif"_qs } << false << TextFormat::Family::system;
    QTest::newRow("ui-monospace") << QStringList { u"ui-monospace"_qs } << false << TextFormat::Family::mono;
    // Fixed pitch makes a face mono, whatever it is called.
    QTest::newRow("fixed pitch of any name") << QStringList { u"Courier"_qs } << true << TextFormat::Family::mono;
}

void tst_TextFormat::familyOf()
{
    QFETCH(QStringList, names);
    QFETCH(bool, fixedPitch);
    QFETCH(TextFormat::Family, family);
    QTextCharFormat format;
    if (!names.isEmpty())
        format.setFontFamilies(names);
    format.setFontFixedPitch(fixedPitch);
    QCOMPARE(TextFormat::family(format), family);
    // title() and familyFromTitle() must map the row's family back to itself.
    QCOMPARE(TextFormat::familyFromTitle(TextFormat::title(family)), family);
}

void tst_TextFormat::readOnlyViewRefuses()
{
    QTextDocument document;
    QTextCursor(&document).insertText(u"ab"_qs);
    TextView view(&document);
    // With editable set to false, the commands below leave the document untouched.
    view.editable = false;
    view.select(0, 2);
    TextFormat::toggle(view, TextFormat::Trait::bold);
    TextFormat::list(view, QTextListFormat::ListDisc);
    TextFormat::align(view, Qt::AlignHCenter);
    // addLink still reports the target as accepted, though nothing is linked.
    QVERIFY(TextFormat::addLink(view, u"example.org"_qs));
    QCOMPARE(htmlOf(document), u"<div>ab</div>"_qs);
    // A read-only view reports no alignment at all.
    QCOMPARE(TextFormat::currentAlignment(view), Qt::Alignment());
}

QTEST_MAIN(tst_TextFormat)
#include "tst_TextFormat.moc"
