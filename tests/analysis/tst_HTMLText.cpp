/*
 * Data-driven Qt tests for the HTML-to-text converter, its plain-text-to-HTML counterpart,
 * character reference decoding and link detection. Each slot that has a _data partner runs once
 * per row, and QFETCH pulls that row's columns. Corpus tests read files under the test corpus
 * folder and skip when a file cannot be read, so the suite still passes without the corpus. The
 * helpers in the anonymous namespace turn two converters' outputs into word lists without URLs and
 * with references decoded, then compare them by longest common subsequence, so line layout and
 * link rendering are not counted as differences.
 */
#include "Entities.h"
#include "Graphemes.h"
#include "HTMLText.h"
#include "LinkDetector.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

// Opening tag that every fromText result is expected to start with; each row appends its body and
// the closing div.
const QString plainOpen = u"<div class=\"fc-plain\">"_qs;

QString corpusPath(const QString &relative)
{
    return TestSupport::corpusFolder() + u"/"_qs + relative;
}

QString readCorpusText(const QString &relative)
{
    QFile file(corpusPath(relative));
    // A missing or unreadable file gives an empty string, and callers treat that as the corpus
    // being absent; an empty file that does exist looks the same.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Corpus files are read as UTF-8 whatever charset they declare.
    return QString::fromUtf8(file.readAll());
}

// Words of a text, with link targets (which a converter may or may not write out) left out.
QStringList wordsWithoutUrls(const QString &text)
{
    QStringList words;
    // Splitting on runs of white space with SkipEmptyParts drops blanks at both ends, so line
    // breaks and spaces compare alike.
    for (const QString &word : text.split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts)) {
        // Any word starting with http is dropped, which covers https addresses and also ordinary
        // words that begin with those letters.
        if (!word.startsWith(u"http"_qs))
            words.append(word);
    }
    return words;
}

// Length of the longest common subsequence of two word lists.
qsizetype commonWords(const QStringList &a, const QStringList &b)
{
    // Only two rows of the dynamic-programming table are kept, so memory grows with b's size while
    // time is a.size() times b.size().
    QList<qsizetype> previous(b.size() + 1, 0);
    QList<qsizetype> current(b.size() + 1, 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j)
            current[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
        // After the swap, previous holds the row just computed. Every entry of current from index
        // 1 is rewritten before it is read, and current[0] is never written, so it stays 0.
        std::swap(previous, current);
    }
    // The final swap leaves the last row in previous; if a is empty the loop never runs and the
    // result is 0.
    return previous[b.size()];
}

// Character references decoded the way a browser does, for comparing with converters that leave them as written.
QString decodedReferences(const QString &text)
{
    // Static, so the pattern is compiled once; allowing 1 to 8 characters between & and ; bounds
    // how far the search looks for the semicolon.
    static const QRegularExpression reference(u"&([#a-zA-Z0-9]{1,8});"_qs);
    QString out;
    qsizetype done = 0;
    for (const QRegularExpressionMatch &m : reference.globalMatch(text)) {
        // Copies the text between the previous match and this one unchanged, tracked by done.
        out += QStringView(text).mid(done, m.capturedStart() - done);
        // A reference that Entities::decode rejects is kept as written, with its & and ;;
        // "&unknown;" stays as it is, while "&amp;" becomes "&".
        out += Entities::decode(m.captured(1)).value_or(m.captured(0));
        done = m.capturedEnd();
    }
    // Appends whatever follows the last match; with no match at all this is the whole text.
    return out + text.mid(done);
}

} // namespace

class HTMLTextTest : public QObject
{
    Q_OBJECT

private slots:
    // Names are given without the & and ;. A found reference may decode to an empty string (zwj,
    // shy), so found and text are separate columns. Spaces of every width decode to a plain space.
    void decodeReference_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("amp") << u"amp"_qs << u"&"_qs << true;
        QTest::newRow("upper case name") << u"AMP"_qs << u"&"_qs << true;
        QTest::newRow("nbsp is a plain space") << u"nbsp"_qs << u" "_qs << true;
        QTest::newRow("thinsp is a plain space") << u"thinsp"_qs << u" "_qs << true;
        QTest::newRow("zwj is empty") << u"zwj"_qs << QString() << true;
        QTest::newRow("shy is empty") << u"shy"_qs << QString() << true;
        QTest::newRow("#39 from the table") << u"#39"_qs << u"'"_qs << true;
        QTest::newRow("mdash") << u"mdash"_qs << u"\u2014"_qs << true;
        QTest::newRow("decimal") << u"#65"_qs << u"A"_qs << true;
        QTest::newRow("hex lower x") << u"#x41"_qs << u"A"_qs << true;
        QTest::newRow("hex upper X, lower digits") << u"#X2014"_qs << u"\u2014"_qs << true;
        QTest::newRow("astral") << u"#x1F600"_qs << QString::fromUtf8("😀") << true;
        // 1114111 is 0x10FFFF, the largest Unicode scalar value; the next row is one above it.
        QTest::newRow("largest scalar") << u"#1114111"_qs << QString::fromUcs4(U"\U0010FFFF") << true;
        QTest::newRow("reject: one above largest") << u"#1114112"_qs << QString() << false;
        QTest::newRow("reject: surrogate") << u"#xD800"_qs << QString() << false;
        // 0x100000041 would wrap to 0x41, which is "A", if it were accumulated in 32 bits, so
        // accepting it would show a wrapped value.
        QTest::newRow("reject: overflows 32 bits") << u"#x100000041"_qs << QString() << false;
        QTest::newRow("reject: empty hex") << u"#x"_qs << QString() << false;
        QTest::newRow("reject: empty decimal") << u"#"_qs << QString() << false;
        QTest::newRow("reject: hex digits in decimal") << u"#4a"_qs << QString() << false;
        QTest::newRow("reject: sign") << u"#-65"_qs << QString() << false;
        QTest::newRow("reject: unknown name") << u"unknown"_qs << QString() << false;
        // eacute is a standard HTML name, so the table holds only part of the standard's names.
        QTest::newRow("reject: HTML name not in table") << u"eacute"_qs << QString() << false;
        QTest::newRow("reject: empty") << QString() << QString() << false;
    }
    void decodeReference()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, found);
        const auto decoded = Entities::decode(name);
        // has_value is checked first because a found reference may still decode to an empty
        // string.
        QCOMPARE(decoded.has_value(), found);
        if (found)
            QCOMPARE(*decoded, text);
    }

    // Our table against the HTML standard's: the same texts, apart from the choices made for plain text.
    void tableAgreesWithHtmlStandard()
    {
        QFile file(corpusPath(u"mimekit/html/HtmlEntities.json"_qs));
        if (!file.open(QIODevice::ReadOnly))
            QSKIP("corpus folder absent: mimekit/html/HtmlEntities.json");
        // A malformed file gives an empty object, so every lookup below fails rather than skips.
        const QJsonObject standard = QJsonDocument::fromJson(file.readAll()).object();
        // Spaces of every width become a plain space; "#39" is a numeric reference, not a name.
        // Invisible joiners and soft hyphens are dropped, which only matters for layout.
        const QStringList deliberate = {u"nbsp"_qs, u"ensp"_qs, u"emsp"_qs, u"thinsp"_qs, u"#39"_qs,
                                        u"zwnj"_qs, u"zwj"_qs,  u"shy"_qs};
        // This pins the table size: adding or removing a name means updating the number and, for a
        // plain-text choice, the deliberate list.
        QCOMPARE(Entities::named().size(), 34);
        for (auto it = Entities::named().cbegin(); it != Entities::named().cend(); ++it) {
            if (deliberate.contains(it.key()))
                continue;
            // The standard file keys each name with & and ; around it and stores the decoded text
            // under "characters".
            const QJsonValue entry = standard.value(u"&"_qs + it.key() + u";"_qs);
            // The name is passed as the message, so a failure reports which entry is missing.
            QVERIFY2(entry.isObject(), qPrintable(it.key()));
            QCOMPARE(it.value(), entry.toObject().value(u"characters"_qs).toString());
        }
    }

    // Rows fix how toText treats markup. Block ends become line feeds and table cells become
    // spaces. The content of style, script, head and comments is dropped, unknown tags vanish, and
    // white space in the source collapses to one space.
    void toText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("paragraphs") << u"<p>Hello</p><p>World</p>"_qs << u"Hello\nWorld"_qs;
        QTest::newRow("upper-case tags and attributes") << u"<P CLASS=x>a</P><BR/>b"_qs << u"a\nb"_qs;
        QTest::newRow("table cells") << u"<tr><td>a</td><td>b</td></tr>"_qs << u"a b"_qs;
        QTest::newRow("header cells after text") << u"x<th>a</th><th>b</th>"_qs << u"x a b"_qs;
        QTest::newRow("style dropped") << u"<style>p { color: red }</style>Hi"_qs << u"Hi"_qs;
        QTest::newRow("head and title dropped") << u"<head><title>T</title></head>Hi"_qs << u"Hi"_qs;
        // A self-closing script tag opens no skipped region, so the text after it is kept.
        QTest::newRow("self-closing script starts no skip") << u"<script src=x.js/>Hi"_qs << u"Hi"_qs;
        QTest::newRow("script with tags inside") << u"<script>if (a<b) x('<p>')</script>Hi"_qs << u"Hi"_qs;
        // A closing style tag with no opening tag starts a skip that lasts to the end of the
        // input.
        QTest::newRow("stray closing style skips the rest") << u"a</style>b"_qs << u"a"_qs;
        QTest::newRow("comment with > inside") << u"<!-- a > b -->Hi"_qs << u"Hi"_qs;
        // Without a closing -->, the comment is taken to end at its first >.
        QTest::newRow("unclosed comment shows text after first >") << u"<!-- a > b"_qs << u"b"_qs;
        QTest::newRow("shortest comment") << u"x<!-->y"_qs << u"xy"_qs;
        QTest::newRow("two comments") << u"<!--a-->x<!--b-->y"_qs << u"xy"_qs;
        QTest::newRow("bare ampersand") << u"AT&T"_qs << u"AT&T"_qs;
        QTest::newRow("unknown reference kept") << u"a &unknown; b"_qs << u"a &unknown; b"_qs;
        QTest::newRow("reference in capitals") << u"&AMP;"_qs << u"&"_qs;
        QTest::newRow("decimal reference") << u"&#65;"_qs << u"A"_qs;
        QTest::newRow("hex reference") << u"&#x41;"_qs << u"A"_qs;
        QTest::newRow("surrogate reference kept") << u"&#xD800;"_qs << u"&#xD800;"_qs;
        QTest::newRow("reference above range kept") << u"&#1114112;"_qs << u"&#1114112;"_qs;
        // The name between & and ; must fit a short window. abcdefghij has ten characters and is
        // kept as written, while thinsp in the next row fits.
        QTest::newRow("semicolon beyond the window") << u"&abcdefghij;"_qs << u"&abcdefghij;"_qs;
        QTest::newRow("longest name in the window") << u"x&thinsp;y"_qs << u"x y"_qs;
        // A no-break space from a reference is not collapsed with the spaces around it, so two
        // spaces remain. A literal U+00A0 in the source is collapsed, as two rows below show.
        QTest::newRow("nbsp between spaces") << u"a &nbsp; b"_qs << u"a  b"_qs;
        QTest::newRow("empty reference joins words") << u"a&zwnj;b"_qs << u"ab"_qs;
        // A < with no later > hides the rest of the input.
        QTest::newRow("less-than without closing") << u"1 < 2"_qs << u"1"_qs;
        QTest::newRow("source line breaks are spaces") << u"a\n\nb"_qs << u"a b"_qs;
        QTest::newRow("no-break space is white space") << u"a\u00a0\u00a0b"_qs << u"a b"_qs;
        // Paragraphs holding only a reference space come out empty, and the line feeds they leave
        // are cut to one empty line.
        QTest::newRow("entity spaces emptied, feeds shrink")
            << u"a<p>&nbsp;</p><p>&nbsp;</p>b"_qs << u"a\n\nb"_qs;
        QTest::newRow("end of table breaks the line") << u"<table><td>a</td></table>b"_qs << u"a\nb"_qs;
        QTest::newRow("opening table writes nothing") << u"a<table>b"_qs << u"ab"_qs;
        QTest::newRow("unknown tags vanish") << u"<b>bo</b><i>ld</i>"_qs << u"bold"_qs;
        QTest::newRow("list items") << u"<ul><li>one<li>two</ul>"_qs << u"one\ntwo"_qs;
        QTest::newRow("tag cut at line feed") << u"<br\nclass=x>a"_qs << u"a"_qs;
        QTest::newRow("astral characters kept") << QString::fromUtf8("<p>🙏 你好</p>") << QString::fromUtf8("🙏 你好");
        QTest::newRow("deep test: tags and references")
            << u"<p>Tom&amp;Jerry&nbsp;it&#8217;s <b>bold</b></p><script>x()</script>"_qs
            << u"Tom&Jerry it\u2019s bold"_qs;
        QTest::newRow("deep test: scripts and styles")
            << u"<style>.a{}</style><script>alert(1)</script>Hi"_qs << u"Hi"_qs;
    }
    void toText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(HTMLText::toText(html), text);
    }

    // The limit counts characters a reader sees in the output, not UTF-16 units or input
    // characters. A letter with a combining mark, an astral emoji and a two-indicator flag each
    // count as one, and a negative limit acts as zero.
    void toTextLimit_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("text");
        QTest::newRow("cut") << u"abcdef"_qs << qsizetype(3) << u"abc"_qs;
        QTest::newRow("zero") << u"abcdef"_qs << qsizetype(0) << QString();
        QTest::newRow("negative is zero") << u"abcdef"_qs << qsizetype(-5) << QString();
        QTest::newRow("above length") << u"abc"_qs << qsizetype(10) << u"abc"_qs;
        QTest::newRow("tags do not count") << u"<b>ab</b><i>cd</i>"_qs << qsizetype(3) << u"abc"_qs;
        QTest::newRow("combining marks count once")
            << u"e\u0301e\u0301e\u0301"_qs << qsizetype(2) << u"e\u0301e\u0301"_qs;
        QTest::newRow("astral characters count once")
            << QString::fromUtf8("😀😀😀😀") << qsizetype(3) << QString::fromUtf8("😀😀😀");
        QTest::newRow("flags count once") << QString::fromUtf8("🇩🇪🇫🇷🇮🇹") << qsizetype(2)
                                         << QString::fromUtf8("🇩🇪🇫🇷");
        // The output a, dash, b takes three steps, so a limit of 2 keeps the decoded dash;
        // counting the seven input characters of "&mdash;" would not allow that.
        QTest::newRow("reference is one step") << u"a&mdash;b"_qs << qsizetype(2) << u"a\u2014"_qs;
    }
    void toTextLimit()
    {
        QFETCH(QString, html);
        QFETCH(qsizetype, limit);
        QFETCH(QString, text);
        QCOMPARE(HTMLText::toText(html, limit), text);
    }

    void escape()
    {
        // &, <, > and " are escaped while the apostrophe is left alone.
        QCOMPARE(HTMLText::escape(u"<b>\"Tom\" & 'Jerry'</b>"_qs),
                 u"&lt;b&gt;&quot;Tom&quot; &amp; 'Jerry'&lt;/b&gt;"_qs);
        // An existing reference is escaped again rather than passed through.
        QCOMPARE(HTMLText::escape(u"&lt;"_qs), u"&amp;lt;"_qs);
        // A null result passes here, and so would an empty one, because QString treats null and
        // empty as equal.
        QCOMPARE(HTMLText::escape(QString()), QString());
    }

    // Each line ends in <br>, so even an empty input gives one. Lines starting with > open nested
    // blockquotes, one level per >, with blanks between the > signs ignored, and deeper levels are
    // closed before a shallower line.
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("empty") << QString() << plainOpen + u"<br></div>"_qs;
        // CR LF counts as a single line break.
        QTest::newRow("CR LF") << u"a\r\nb"_qs << plainOpen + u"a<br>\nb<br></div>"_qs;
        // A trailing line feed leaves an empty last line, which still gets its own <br>.
        QTest::newRow("trailing line feed keeps an empty line") << u"a\n"_qs << plainOpen + u"a<br>\n<br></div>"_qs;
        QTest::newRow("quote then plain")
            << u"> quoted\nplain"_qs
            << plainOpen + u"<blockquote>\nquoted<br>\n</blockquote>\nplain<br></div>"_qs;
        // >a is depth 1; ">> b" and "> > c" are both depth 2 and share one inner blockquote; d at
        // depth 0 closes both.
        QTest::newRow("quote depths")
            << u">a\n>> b\n> > c\nd"_qs
            << plainOpen + u"<blockquote>\na<br>\n<blockquote>\nb<br>\nc<br>\n</blockquote>\n</blockquote>\nd<br></div>"_qs;
        // Open quotes are closed before </div> even when no shallower line follows.
        QTest::newRow("ends inside a quote")
            << u">> deep"_qs << plainOpen + u"<blockquote>\n<blockquote>\ndeep<br>\n</blockquote>\n</blockquote></div>"_qs;
        QTest::newRow("escaping") << u"a<b> & \"c\" 'd'"_qs
                                  << plainOpen + u"a&lt;b&gt; &amp; &quot;c&quot; 'd'<br></div>"_qs;
        QTest::newRow("reference written out") << u"&lt;"_qs << plainOpen + u"&amp;lt;<br></div>"_qs;
        // The trailing full stop stays outside the link, and & in the address is escaped in both
        // the href and the shown text.
        QTest::newRow("web link")
            << u"see https://example.com/a?b=1&c=2."_qs
            << plainOpen
                   + u"see <a href=\"https://example.com/a?b=1&amp;c=2\">https://example.com/a?b=1&amp;c=2</a>.<br></div>"_qs;
        QTest::newRow("www link gets https")
            << u"www.example.org"_qs
            << plainOpen + u"<a href=\"https://www.example.org\">www.example.org</a><br></div>"_qs;
        QTest::newRow("mail address gets mailto")
            << u"write to bob@example.com"_qs
            << plainOpen + u"write to <a href=\"mailto:bob@example.com\">bob@example.com</a><br></div>"_qs;
        QTest::newRow("link inside a quote")
            << u"> http://x.org"_qs
            << plainOpen + u"<blockquote>\n<a href=\"http://x.org\">http://x.org</a><br>\n</blockquote></div>"_qs;
        // javascript: is not linked, so it comes out as escaped text only.
        QTest::newRow("script address is no link")
            << u"javascript:alert(1)"_qs << plainOpen + u"javascript:alert(1)<br></div>"_qs;
        // Emojis outside the BMP take two UTF-16 units each, so the anchor lands on the address
        // only if link offsets and the text being cut use the same units.
        QTest::newRow("link positions after astral characters")
            << QString::fromUtf8("😀 http://a.io 😀")
            << plainOpen + QString::fromUtf8("😀 <a href=\"http://a.io\">http://a.io</a> 😀<br></div>");
    }
    void fromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(HTMLText::fromText(text), html);
    }

    void links_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("spans");   // matched texts
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("none") << u"nothing here, not even a.b"_qs << QStringList() << QStringList();
        QTest::newRow("http") << u"go http://example.com now"_qs << QStringList{u"http://example.com"_qs}
                              << QStringList{u"http://example.com"_qs};
        QTest::newRow("scheme in capitals") << u"HTTPS://EXAMPLE.COM/X"_qs << QStringList{u"HTTPS://EXAMPLE.COM/X"_qs}
                                            << QStringList{u"https://EXAMPLE.COM/X"_qs};
        // Trailing sentence punctuation is trimmed, but a parenthesis balanced inside the link
        // stays, so x_(y) keeps its closing parenthesis while the one after it is dropped.
        QTest::newRow("sentence punctuation left out")
            << u"(see http://a.org/x_(y)), or http://b.org!"_qs
            << QStringList{u"http://a.org/x_(y)"_qs, u"http://b.org"_qs}
            << QStringList{u"http://a.org/x_(y)"_qs, u"http://b.org"_qs};
        QTest::newRow("angle brackets end a link") << u"<https://a.org/p>"_qs << QStringList{u"https://a.org/p"_qs}
                                                   << QStringList{u"https://a.org/p"_qs};
        // A scheme must have a host after it to count as a link.
        QTest::newRow("scheme without host") << u"http:// and https://"_qs << QStringList() << QStringList();
        // A scheme directly after a letter does not start a link.
        QTest::newRow("scheme glued to a word") << u"xhttp://a.org"_qs << QStringList() << QStringList();
        QTest::newRow("www with path") << u"at www.a-b.co.uk/path?q=1."_qs << QStringList{u"www.a-b.co.uk/path?q=1"_qs}
                                       << QStringList{u"https://www.a-b.co.uk/path?q=1"_qs};
        QTest::newRow("www without a top-level label") << u"www.localhost"_qs << QStringList() << QStringList();
        QTest::newRow("mailto with query") << u"mailto:a@b.org?subject=hi"_qs
                                           << QStringList{u"mailto:a@b.org?subject=hi"_qs}
                                           << QStringList{u"mailto:a@b.org?subject=hi"_qs};
        QTest::newRow("address at sentence end") << u"Mail j.doe+x@mail.example.com."_qs
                                                 << QStringList{u"j.doe+x@mail.example.com"_qs}
                                                 << QStringList{u"mailto:j.doe+x@mail.example.com"_qs};
        QTest::newRow("address in angle brackets") << u"Bob <bob@x.io>"_qs << QStringList{u"bob@x.io"_qs}
                                                   << QStringList{u"mailto:bob@x.io"_qs};
        // A mail domain needs a dot and a last label that is not all digits.
        QTest::newRow("address without a dotted domain") << u"root@localhost"_qs << QStringList() << QStringList();
        QTest::newRow("numeric top-level label") << u"a@1.2.3.4"_qs << QStringList() << QStringList();
        QTest::newRow("other schemes are never links")
            << u"ftp://a.org file:///etc/passwd javascript:alert(1) data:text/html,x"_qs << QStringList()
            << QStringList();
        // An @ inside a link's path starts no separate address; the next address is found only
        // after the link.
        QTest::newRow("link and address") << u"http://a.org/~bob@b.org c@d.org"_qs
                                          << QStringList{u"http://a.org/~bob@b.org"_qs, u"c@d.org"_qs}
                                          << QStringList{u"http://a.org/~bob@b.org"_qs, u"mailto:c@d.org"_qs};
        // A non-ASCII host is kept as written, not converted to punycode.
        QTest::newRow("non-ASCII domain") << u"http://bücher.de"_qs << QStringList{u"http://bücher.de"_qs}
                                          << QStringList{u"http://bücher.de"_qs};
    }
    void links()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, spans);
        QFETCH(QStringList, targets);
        QStringList foundSpans;
        QStringList foundTargets;
        for (const LinkDetector::Link &link : LinkDetector::find(text)) {
            // start and length are UTF-16 offsets into text, so mid gives exactly the matched
            // span.
            foundSpans.append(text.mid(link.start, link.length));
            foundTargets.append(link.target);
        }
        QCOMPARE(foundSpans, spans);
        QCOMPARE(foundTargets, targets);
    }

    // Inputs built to make a naive scanner quadratic; they must simply finish (the sanitizer build runs them too).
    void hostileInputFinishes_data()
    {
        // Each piece is repeated floor(2 MiB / piece length) times; "<!--x>" has 6 units, which
        // gives 349525 copies.
        constexpr qsizetype twoMegabytes = 2 * 1024 * 1024;
        auto repeated = [](const QString &piece) { return piece.repeated(twoMegabytes / piece.size()); };
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        // With no --> anywhere, each comment ends at its first >, which leaves no text.
        QTest::newRow("unclosed comments") << repeated(u"<!--x>"_qs) << QString();
        QTest::newRow("img without >") << repeated(u"<img"_qs) << QString();
        // The single --> at the very end closes the first comment, so everything before "ok"
        // counts as comment.
        QTest::newRow("comment ends far away") << repeated(u"<!--x>"_qs) + u"-->ok"_qs << u"ok"_qs;
        // "&amp" without a ; is kept as written, so the output equals the input.
        QTest::newRow("references without ;") << repeated(u"&amp"_qs) << repeated(u"&amp"_qs);
        QTest::newRow("combining marks") << u"a"_qs + repeated(u"\u0301"_qs) << u"a"_qs + repeated(u"\u0301"_qs);
    }
    void hostileInputFinishes()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QCOMPARE(HTMLText::toText(input), text);
        // The 1200-step preview may not be longer than the full text.
        QVERIFY(HTMLText::toText(input, 1200).size() <= std::max<qsizetype>(text.size(), 0));
        // fromText wraps every result in a div, so a non-empty result only shows that the call
        // finished.
        QVERIFY(!HTMLText::fromText(input).isEmpty());
    }

    void hostileLinkText_data()
    {
        constexpr qsizetype twoMegabytes = 2 * 1024 * 1024;
        auto repeated = [](const QString &piece) { return piece.repeated(twoMegabytes / piece.size()); };
        QTest::addColumn<QString>("input");
        QTest::newRow("www runs") << repeated(u"www."_qs);
        QTest::newRow("www after hyphens") << repeated(u"www.a-"_qs);
        QTest::newRow("at signs") << repeated(u"a@"_qs);
        QTest::newRow("long local part") << repeated(u"a"_qs) + u"@"_qs + repeated(u"b"_qs) + u"@"_qs;
        QTest::newRow("closing brackets") << u"http://a.org/"_qs + repeated(u")"_qs);
        QTest::newRow("schemes") << repeated(u"http:// "_qs);
        QTest::newRow("schemes without host") << repeated(u"http://."_qs);
    }
    void hostileLinkText()
    {
        QFETCH(QString, input);
        // Only the bounds of each found link are checked; which links are found is not asserted
        // here.
        for (const LinkDetector::Link &link : LinkDetector::find(input))
            QVERIFY(link.start >= 0 && link.start + link.length <= input.size());
    }

    // MimeKit's HTML-to-text output for the same mail, compared word by word.
    void corpusPairMatchesWords()
    {
        const QString html = readCorpusText(u"mimekit/text/planet-fitness.html"_qs);
        const QString expected = readCorpusText(u"mimekit/text/planet-fitness.txt"_qs);
        if (html.isEmpty() || expected.isEmpty())
            QSKIP("corpus folder absent: mimekit/text/planet-fitness.*");
        // Differences that are choices, not faults: MimeKit writes link and picture addresses out (we show the
        // text only), and leaves character references undecoded in its output (we decode them). Both sides are
        // brought to words without addresses, references decoded, line layout ignored.
        const QStringList ours = wordsWithoutUrls(HTMLText::toText(html));
        const QStringList theirs = wordsWithoutUrls(decodedReferences(expected));
        const qsizetype common = commonWords(ours, theirs);
        qInfo("%lld of our %lld words and of MimeKit's %lld words agree in order", qlonglong(common),
              qlonglong(ours.size()), qlonglong(theirs.size()));
        // Tolerance: 95 % of either side's words in the same order. The remaining differences (9 of 301 words)
        // are all choices: MimeKit writes the <title> ("Planet Fitness"), which we skip; we keep the hidden
        // preheader line ("Don't miss our celebrity guest Monday evening"), since we read no CSS; MimeKit
        // writes "(c)" and "-" where the mail has the copyright sign and a bullet, we keep the characters.
        QVERIFY2(common * 100 >= 95 * theirs.size(),
                 qPrintable(u"%1 of %2 reference words in order"_qs.arg(common).arg(theirs.size())));
        // Both bounds must hold. Integer arithmetic avoids rounding: 301 words need at least 286
        // in common, since 95 × 301 = 28595 and 286 × 100 = 28600.
        QVERIFY2(common * 100 >= 95 * ours.size(),
                 qPrintable(u"%1 of %2 of our words in order"_qs.arg(common).arg(ours.size())));
    }

    void corpusHtmlLeavesNoMarkup_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("hasText");
        // Each file is expected to give some text; rows are named by their path.
        for (const QString &name : {u"mimekit/text/homedepot-check-inside-now.html"_qs, u"mimekit/text/mimekit.net.html"_qs,
                                    u"mimekit/text/planet-fitness.html"_qs, u"mimekit/html/papercut.html"_qs,
                                    u"mimekit/html/xamarin3.html"_qs, u"mimekit/html/Gimhae_Kim_clan.utf-8.html"_qs})
            QTest::newRow(qPrintable(name)) << name << true;
        // Nothing but script elements with tags and comment marks inside them.
        QTest::newRow("mimekit/html/script-data.html") << u"mimekit/html/script-data.html"_qs << false;
    }
    void corpusHtmlLeavesNoMarkup()
    {
        QFETCH(QString, file);
        QFETCH(bool, hasText);
        const QString html = readCorpusText(file);
        if (html.isEmpty())
            QSKIP(qPrintable(u"corpus folder absent: "_qs + file));
        const QString text = HTMLText::toText(html);
        QCOMPARE(!text.isEmpty(), hasText);
        // Line feeds never come three at once, so at most one empty line separates text.
        QVERIFY(!text.contains(u"\n\n\n"_qs));
        // The check ignores case, so markup written in capitals in the source also counts.
        for (const QString &markup : {u"<script"_qs, u"<style"_qs, u"</p>"_qs, u"<td"_qs, u"<br"_qs, u"<!--"_qs})
            QVERIFY2(!text.contains(markup, Qt::CaseInsensitive), qPrintable(markup));
        // The list preview is the start of the full text.
        const QString preview = HTMLText::toText(html, 1200);
        // Graphemes::count is used rather than size() because the limit counts visible characters,
        // not UTF-16 units.
        QVERIFY(Graphemes::count(preview) <= 1200);
        // The preview must be a prefix, so cutting must not change how the earlier text is
        // rendered.
        QVERIFY(text.startsWith(preview));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the tests run without a GUI.
QTEST_GUILESS_MAIN(HTMLTextTest)
#include "tst_HTMLText.moc"
