/*
 * Tests for the MIME parsing layer: HeaderBlock::parse turns raw header bytes into ordered
 * name/value fields, MIMEParser::splitHeaders cuts a part into header and body views,
 * MIMEParser::split cuts a multipart body at its boundary lines, and MIMEParser::parse, reached
 * through partFrom, builds the whole MIMEPart tree. Most tests come in pairs: a _data slot
 * declares columns and adds named rows, and the slot of the same name QFETCHes one row per run.
 * Helpers in the anonymous namespace build synthetic messages (deep multipart nesting, long
 * message/rfc822 chains, many sibling parts) and print a tree's shape, so the parser's limits
 * maxParts, maxDepth and maxTotalDepth can be checked. The last tests require the same tree
 * however the input bytes are held, and bodies that stay intact after the input buffer is changed
 * and destroyed.
 */
#include "HeaderBlock.h"
#include "MIMEParser.h"
#include "MIMEPart.h"
#include "MimeTreeDump.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

using Fields = QList<HeaderField>;
using Chunks = QList<QByteArray>;

namespace {

// Every test that needs a whole tree goes through this one helper, which returns the root part by
// value.
MIMEPart partFrom(const QByteArray &bytes)
{
    return MIMEParser::parse(bytes);
}

// A multipart nested `levels` deep, each level holding the next one and nothing else.
QByteArray nestedMultiparts(int levels)
{
    // The leaf is built first and each pass wraps it in one more multipart, so the last pass
    // (level 0) is outermost. For levels 2, level 1 wraps the leaf with boundary b1x and level 0
    // wraps that with b0x; levels 0 gives the bare leaf.
    QByteArray message = "Content-Type: text/plain\r\n\r\nleaf\r\n";
    for (int level = levels - 1; level >= 0; --level) {
        // The trailing x means no level's boundary begins with another's, for example b1x and
        // b10x.
        const QByteArray boundary = "b" + QByteArray::number(level) + "x";
        message = "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n" + message
            + "\r\n--" + boundary + "--\r\n";
    }
    return message;
}

// `levels` messages, each the message/rfc822 body of the one around it. Built back to front so that the
// bytes grow linearly.
QByteArray messageChain(int levels)
{
    // With levels 0 the result is just this innermost message, whose part has no Content-Type.
    QByteArray inner = "Subject: innermost\r\n\r\nbottom\r\n";
    QByteArray prefix;
    for (int level = 0; level < levels; ++level)
        prefix += "Subject: level " + QByteArray::number(level) + "\r\nContent-Type: message/rfc822\r\n\r\n";
    // Each prefix block is a header block typed message/rfc822 with no body of its own, so the
    // next block is its body; level 0 is the outermost message and the innermost one ends the
    // chain.
    return prefix + inner;
}

// The tree's types, children in brackets: "multipart/mixed(text/plain,text/plain)".
QString shape(const MIMEPart &part)
{
    // Leaves print their content type alone, and the recursion goes as deep as the tree, so the
    // printed string shows both the type normalisation and the nesting.
    QString out = part.contentType;
    if (part.children.isEmpty())
        return out;
    QStringList children;
    for (const auto &child : part.children)
        children.append(shape(*child));
    return out + u'(' + children.join(u',') + u')';
}

// A message of `count` multipart/mixed parts with boundary "b", each holding `body`.
QByteArray manyParts(qsizetype count, const QByteArray &body)
{
    // Lines end in LF only. For count 2 and body "x" this gives "--b\n\nx\n--b\n\nx\n--b--\n"; the
    // blank line after each delimiter leaves every part with an empty header, so its body is
    // exactly `body`. A count of 0 gives only the closing line.
    QByteArray message = "Content-Type: multipart/mixed; boundary=b\n\n";
    for (qsizetype i = 0; i < count; ++i)
        message += "--b\n\n" + body + "\n";
    return message + "--b--\n";
}

} // namespace

// Qt Test runs each private slot as a test function; a slot named with a _data suffix supplies the
// rows for the slot without it.
class tst_MIMEParser : public QObject
{
    Q_OBJECT

private slots:
    void headerBlock_data();
    void headerBlock();
    void lookup();
    void splitHeaders_data();
    void splitHeaders();
    void split_data();
    void split();
    void tree_data();
    void tree();
    void partBudget();
    void nestingLimit();
    void nestedMessage();
    void messageChainIsBounded();
    void stackOverflowCorpusMessage();
    void isAttachment_data();
    void isAttachment();
    void filename_data();
    void filename();
    void textDecoding_data();
    void textDecoding();
    void sameTreeHoweverTheBytesArrive();
    void bodiesOutliveTheInput();
};

// Each row pairs raw header bytes with the fields HeaderBlock::parse must produce, in their
// original order and spelling.
void tst_MIMEParser::headerBlock_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Fields>("fields");

    // Lines that begin with a blank or tab continue the field before them, and the pieces are
    // joined with single spaces, so "a", " b" and "\tc" become "a b c".
    QTest::newRow("folded over CR LF, blank and tab") << QByteArray("Subject: a\r\n b\r\n\tc\r\n")
                                                   << Fields{{u"Subject"_qs, u"a b c"_qs}};
    QTest::newRow("empty value") << QByteArray("X-Empty:\r\n") << Fields{{u"X-Empty"_qs, QString()}};
    QTest::newRow("empty name") << QByteArray(":x\r\n") << Fields{{QString(), u"x"_qs}};
    // A line with no colon is dropped without producing a field.
    QTest::newRow("line without colon between fields")
        << QByteArray("A: 1\r\ngarbage\r\nB: 2\r\n") << Fields{{u"A"_qs, u"1"_qs}, {u"B"_qs, u"2"_qs}};
    // The dropped line does not close field A, so the continuation after it still joins A's value.
    QTest::newRow("line without colon keeps the pending field open")
        << QByteArray("A: 1\r\ngarbage\r\n more\r\n") << Fields{{u"A"_qs, u"1 more"_qs}};
    QTest::newRow("continuation before the first field is dropped")
        << QByteArray(" lost\r\nA: 1\r\n") << Fields{{u"A"_qs, u"1"_qs}};
    // A CR alone counts as a line end, so " c" continues B.
    QTest::newRow("lone CR line ends") << QByteArray("A: 1\rB: 2\r c\r")
                                       << Fields{{u"A"_qs, u"1"_qs}, {u"B"_qs, u"2 c"_qs}};
    QTest::newRow("LF line ends, blank lines skipped") << QByteArray("A: 1\n\n\nB: 2")
                                                       << Fields{{u"A"_qs, u"1"_qs}, {u"B"_qs, u"2"_qs}};
    QTest::newRow("repeated names kept in order")
        << QByteArray("Received: one\r\nreceived: two\r\n") << Fields{{u"Received"_qs, u"one"_qs}, {u"received"_qs, u"two"_qs}};
    QTest::newRow("value keeps inner colons, name trimmed") << QByteArray("Name \t: a: b \t\r\n")
                                                            << Fields{{u"Name"_qs, u"a: b"_qs}};
    // The bytes C2 A0 are U+00A0 in UTF-8, and trimming removes it like ordinary whitespace.
    QTest::newRow("non-breaking space trimmed") << QByteArray("A:\xC2\xA0x\xC2\xA0\r\n") << Fields{{u"A"_qs, u"x"_qs}};
    QTest::newRow("raw UTF-8") << QByteArray("Subject: caf\xC3\xA9\r\n") << Fields{{u"Subject"_qs, u"café"_qs}};
    // Bytes that are not valid UTF-8 are read as Windows-1252, where 0x93 and 0x94 are the curly
    // quotes shown in the expected value.
    QTest::newRow("raw Latin-1 read as Windows-1252") << QByteArray("Subject: caf\xE9 \x93x\x94\r\n")
                                                      << Fields{{u"Subject"_qs, u"café “x”"_qs}};
    // The length is passed explicitly because the literal holds a NUL, which would otherwise end
    // the array early.
    QTest::newRow("NUL bytes do not end the block") << QByteArray("A: x\0y\r\nB: 2\r\n", 15)
                                                    << Fields{{u"A"_qs, QString(u"x\0y"_qs)}, {u"B"_qs, u"2"_qs}};
    // The decoding is chosen per field: a UTF-8 field and a Latin-1 field in one block each decode
    // correctly.
    QTest::newRow("each field decoded on its own")
        << QByteArray("Subject: caf\xC3\xA9\r\nX-Name: Ren\xE9\r\nTo: \xC3\xBC\r\n")
        << Fields{{u"Subject"_qs, u"café"_qs}, {u"X-Name"_qs, u"René"_qs}, {u"To"_qs, u"ü"_qs}};
    // The Latin-1 continuation byte decodes as part of B, while A stays UTF-8.
    QTest::newRow("Latin-1 continuation decodes with its field")
        << QByteArray("A: \xC3\xA9\r\nB: x\r\n \xE9\r\n") << Fields{{u"A"_qs, u"é"_qs}, {u"B"_qs, u"x é"_qs}};
    // CR CR LF is one line end, not a line end followed by a blank line.
    QTest::newRow("CR CR LF line ends") << QByteArray("A: 1\r\r\nB: 2\r\r\n c\r\r\n")
                                        << Fields{{u"A"_qs, u"1"_qs}, {u"B"_qs, u"2 c"_qs}};
    QTest::newRow("empty") << QByteArray() << Fields{};
}

void tst_MIMEParser::headerBlock()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Fields, fields);
    // Only the field list is compared.
    QCOMPARE(HeaderBlock::parse(bytes).fields, fields);
}

// Lookup by name ignores case, returns the first of repeated names, and gives std::nullopt when
// the name is missing.
void tst_MIMEParser::lookup()
{
    const HeaderBlock block = HeaderBlock::parse("Content-Type: text/plain\r\nX-A: first\r\nx-a: second\r\n");
    QCOMPARE(block[u"content-type"], u"text/plain"_qs);
    QCOMPARE(block[u"X-A"], u"first"_qs);
    QCOMPARE(block[u"CONTENT-TYPE"], u"text/plain"_qs);
    QCOMPARE(block[u"Missing"], std::nullopt);
}

// The header view excludes the line break that ends the last field; the body view starts after the
// blank line.
void tst_MIMEParser::splitHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("CR LF blank line") << QByteArray("A: 1\r\nB: 2\r\n\r\nbody\r\n") << QByteArray("A: 1\r\nB: 2")
                                      << QByteArray("body\r\n");
    QTest::newRow("LF blank line") << QByteArray("A: 1\n\nbody") << QByteArray("A: 1") << QByteArray("body");
    QTest::newRow("LF then CR LF") << QByteArray("A: 1\n\r\nbody") << QByteArray("A: 1") << QByteArray("body");
    // A leading line break means an empty header, and every later blank line belongs to the body.
    QTest::newRow("starts with CR LF") << QByteArray("\r\nbody\r\n\r\nmore") << QByteArray()
                                       << QByteArray("body\r\n\r\nmore");
    QTest::newRow("starts with LF") << QByteArray("\nbody") << QByteArray() << QByteArray("body");
    // Without a blank line everything is header, trailing CR LF included, and the body is empty.
    QTest::newRow("no blank line") << QByteArray("A: 1\r\nB: 2\r\n") << QByteArray("A: 1\r\nB: 2\r\n") << QByteArray();
    QTest::newRow("lone CR line ends") << QByteArray("A: 1\rB: 2\r\rbody\r") << QByteArray("A: 1\rB: 2")
                                       << QByteArray("body\r");
    QTest::newRow("CR CR LF line ends") << QByteArray("A: 1\r\r\nB: 2\r\r\n\r\r\nbody") << QByteArray("A: 1\r\r\nB: 2")
                                        << QByteArray("body");
    // The header also ends at the first line that is not a field, with no blank line needed.
    QTest::newRow("body right after the fields")
        << QByteArray("Content-Type: application/zip\r\nContent-Transfer-Encoding: base64\r\nUEsDBAo=\r\n")
        << QByteArray("Content-Type: application/zip\r\nContent-Transfer-Encoding: base64") << QByteArray("UEsDBAo=\r\n");
    // When the first line is not a field, there is no header at all.
    QTest::newRow("text without fields is all body") << QByteArray("Hello there\nsecond line\n\nmore") << QByteArray()
                                                     << QByteArray("Hello there\nsecond line\n\nmore");
    // A colon alone does not make the first line a field.
    QTest::newRow("prose with a colon is no field") << QByteArray("Dear Ann: hi\nbye\n") << QByteArray()
                                                    << QByteArray("Dear Ann: hi\nbye\n");
    // A single stray line stays in the header when a field follows it.
    QTest::newRow("one stray line before a field is tolerated")
        << QByteArray("A: 1\nstray\nB: 2\n\nbody") << QByteArray("A: 1\nstray\nB: 2") << QByteArray("body");
    // Two stray lines in a row end the header before the first of them.
    QTest::newRow("two stray lines end the header") << QByteArray("A: 1\nstray\nmore\nB: 2\n\nbody") << QByteArray("A: 1")
                                                    << QByteArray("stray\nmore\nB: 2\n\nbody");
    QTest::newRow("stray line last before the blank line begins the body")
        << QByteArray("A: 1\nstray\n\nbody") << QByteArray("A: 1") << QByteArray("stray\n\nbody");
    // A blank line at the very end leaves an empty body rather than none.
    QTest::newRow("blank line at the very end") << QByteArray("A: 1\n\n") << QByteArray("A: 1") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
}

void tst_MIMEParser::splitHeaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, body);
    // Both results are views into `bytes`, so they are copied out before comparing.
    const auto [h, b] = MIMEParser::splitHeaders(bytes);
    QCOMPARE(h.toByteArray(), header);
    QCOMPARE(b.toByteArray(), body);

    // A part that begins with CR LF has no fields and reads as text/plain.
    if (bytes.startsWith("\r\n")) {
        // Only rows starting with CR LF get this extra check on the full parse.
        const MIMEPart part = partFrom(bytes);
        QVERIFY(part.headers.fields.isEmpty());
        QCOMPARE(part.contentType, u"text/plain"_qs);
    }
}

// Each row gives a multipart body, its boundary, and the parts split must return, each without the
// line break that precedes the next delimiter line.
void tst_MIMEParser::split_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("boundary");
    QTest::addColumn<Chunks>("parts");

    // Text before the first delimiter line and after the closing line is not part of any chunk.
    QTest::newRow("preamble and epilogue dropped")
        << QByteArray("intro\r\n--b\r\nContent-Type: text/plain\r\n\r\nhello\r\n--b--\r\nbye") << u"b"_qs
        << Chunks{"Content-Type: text/plain\r\n\r\nhello"};
    QTest::newRow("two parts, LF only") << QByteArray("--b\none\n--b\ntwo\n--b--\n") << u"b"_qs << Chunks{"one", "two"};
    // Spaces after the boundary on a delimiter line are allowed.
    QTest::newRow("transport padding after the boundary") << QByteArray("--b   \r\nx\r\n--b--") << u"b"_qs << Chunks{"x"};
    // A delimiter must be followed by padding or a line end, so "--bXYZ" stays in the body.
    QTest::newRow("longer boundary starting with ours is text")
        << QByteArray("--b\r\nx\r\n--bXYZ\r\ny\r\n--b--") << u"b"_qs << Chunks{"x\r\n--bXYZ\r\ny"};
    QTest::newRow("text after padding is no boundary") << QByteArray("--b\r\nx\r\n--b  z\r\ny\r\n--b--") << u"b"_qs
                                                       << Chunks{"x\r\n--b  z\r\ny"};
    QTest::newRow("NUL after the boundary is no boundary")
        << QByteArray("--b\r\nx\r\n--b\0\r\ny\r\n--b--", 22) << u"b"_qs << Chunks{QByteArray("x\r\n--b\0\r\ny", 10)};
    QTest::newRow("text after the closing dashes is no close")
        << QByteArray("--b\r\nx\r\n--b--z\r\ny\r\n--b--") << u"b"_qs << Chunks{"x\r\n--b--z\r\ny"};
    // Once a closing line is seen, later delimiter lines are ignored.
    QTest::newRow("padding after the closing line") << QByteArray("--b\r\nx\r\n--b-- \t\r\n--b\r\ny") << u"b"_qs
                                                    << Chunks{"x"};
    // With an empty boundary the delimiter is "--" and the closing line "----".
    QTest::newRow("empty boundary") << QByteArray("--\r\nx\r\n--\r\ny\r\n----\r\nz") << QString() << Chunks{"x", "y"};
    QTest::newRow("lone CR line ends") << QByteArray("pre\r--b\rx\r--b\ry\r--b--\r") << u"b"_qs << Chunks{"x", "y"};
    QTest::newRow("CR CR LF line ends") << QByteArray("--b\r\r\nx\r\r\n--b--\r\r\n") << u"b"_qs << Chunks{"x"};
    // Without a closing line the last part runs to the end of the data, less one trailing line
    // break.
    QTest::newRow("no closing line: last part to the end, less one line break")
        << QByteArray("--b\r\nx\r\n--b\r\ny\r\n") << u"b"_qs << Chunks{"x", "y"};
    // Only one line break is stripped before a delimiter, so "x\r\n\r\n" yields "x\r\n".
    QTest::newRow("only one line break taken") << QByteArray("--b\r\nx\r\n\r\n--b--") << u"b"_qs << Chunks{"x\r\n"};
    QTest::newRow("delimiter inside a line is not a boundary") << QByteArray("--b\r\na --b c\r\n--b--") << u"b"_qs
                                                               << Chunks{"a --b c"};
    // Nothing lies between the first two delimiter lines, so no chunk comes from them; the part
    // after the second holds only its line break, which leaves an empty chunk.
    QTest::newRow("adjacent delimiter lines enclose no part") << QByteArray("--b\r\n--b\r\n\r\n--b--") << u"b"_qs
                                                             << Chunks{""};
    // The single part keeps its leading empty line, which reads as an empty header.
    QTest::newRow("adjacent delimiter lines before a part") << QByteArray("--b\n--b\n\none\n--b--") << u"b"_qs
                                                            << Chunks{"\none"};
    QTest::newRow("boundary line at the end of data") << QByteArray("--b\r\nx\r\n--b") << u"b"_qs << Chunks{"x"};
    QTest::newRow("nothing after the closing line counts") << QByteArray("--b\r\nx\r\n--b--\r\n--b\r\ny") << u"b"_qs
                                                           << Chunks{"x"};
    // "---b" is not a delimiter line, so it and the "-" line are preamble; "- --" inside the part
    // is text.
    QTest::newRow("dash runs before and around the delimiter")
        << QByteArray("---b\r\n-\r\n--b\r\ny - --\r\n--b--") << u"b"_qs << Chunks{"y - --"};
    QTest::newRow("boundary never occurs") << QByteArray("no parts here") << u"b"_qs << Chunks{};
    // Data shorter than "--bb" yields no chunks.
    QTest::newRow("data shorter than the delimiter") << QByteArray("--") << u"bb"_qs << Chunks{};
    // The boundary string is matched as its UTF-8 bytes.
    QTest::newRow("non-ASCII boundary as UTF-8") << QByteArray("--\xC3\xA9\r\nx\r\n--\xC3\xA9--") << u"é"_qs
                                                 << Chunks{"x"};
}

void tst_MIMEParser::split()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, boundary);
    QFETCH(Chunks, parts);
    Chunks got;
    // Each view is copied so the chunks can be compared with the QByteArray list.
    for (QByteArrayView part : MIMEParser::split(data, boundary))
        got.append(part.toByteArray());
    QCOMPARE(got, parts);
}

// Each row gives a whole message and the shape string its parsed tree must print.
void tst_MIMEParser::tree_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("shape");

    // "--b1" lines belong to the inner multipart and are not read as outer delimiters, since "1"
    // follows the outer boundary.
    QTest::newRow("inner boundary starting with the outer one")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n--b\n"
                      "Content-Type: multipart/alternative; boundary=b1\n\n--b1\n\none\n--b1\n\ntwo\n--b1--\n"
                      "--b\n\nthree\n--b--\n")
        << u"multipart/mixed(multipart/alternative(text/plain,text/plain),text/plain)"_qs;
    QTest::newRow("adjacent delimiter lines")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n--b\n--b\n\none\n--b--\n")
        << u"multipart/mixed(text/plain)"_qs;
    // In multipart/digest a part with no Content-Type defaults to message/rfc822, so its body is
    // parsed as a message with a text/plain child.
    QTest::newRow("digest parts without a type are messages")
        << QByteArray("Content-Type: multipart/digest; boundary=d\n\n--d\n\nSubject: one\n\nfirst\n"
                      "--d\nContent-Type: text/plain\n\nnot a message\n--d--\n")
        << u"multipart/digest(message/rfc822(text/plain),text/plain)"_qs;
    // An empty Content-Type value is treated like a missing one.
    QTest::newRow("digest part with an empty type is a message")
        << QByteArray("Content-Type: multipart/digest; boundary=d\n\n--d\nContent-Type:\n\nSubject: one\n\nfirst\n--d--\n")
        << u"multipart/digest(message/rfc822(text/plain))"_qs;
    QTest::newRow("mixed parts without a type stay text")
        << QByteArray("Content-Type: multipart/mixed; boundary=d\n\n--d\n\nSubject: one\n\nfirst\n--d--\n")
        << u"multipart/mixed(text/plain)"_qs;
    // The multipart/mixed inside the digest does not inherit the default, so its untyped part is
    // text/plain.
    QTest::newRow("a digest's default reaches only its own parts")
        << QByteArray("Content-Type: multipart/digest; boundary=d\n\n--d\n"
                      "Content-Type: multipart/mixed; boundary=m\n\n--m\n\nplain\n--m--\n--d--\n")
        << u"multipart/digest(multipart/mixed(text/plain))"_qs;
    // Malformed types (no subtype, empty subtype, an extra slash) all fall back to text/plain.
    QTest::newRow("type without subtype") << QByteArray("Content-Type: text; charset=us-ascii\n\nhi") << u"text/plain"_qs;
    QTest::newRow("empty subtype") << QByteArray("Content-Type: application/\n\nhi") << u"text/plain"_qs;
    QTest::newRow("two slashes") << QByteArray("Content-Type: a/b/c\n\nhi") << u"text/plain"_qs;
    // The fallback to text/plain also means the body is never split into parts.
    QTest::newRow("multipart without subtype keeps no parts")
        << QByteArray("Content-Type: multipart; boundary=b\n\n--b\n\nx\n--b--\n") << u"text/plain"_qs;
    // Type and subtype are lowercased.
    QTest::newRow("type and subtype kept") << QByteArray("Content-Type: Application/PDF\n\n%PDF") << u"application/pdf"_qs;
    // A quoted empty boundary is accepted, giving "--" delimiters and a "----" closing line.
    QTest::newRow("empty boundary")
        << QByteArray("Content-Type: multipart/mixed; boundary=\"\"\n\n--\n\nplain\n--\n"
                      "Content-Type: text/html\n\n<p>x</p>\n----\n")
        << u"multipart/mixed(text/plain,text/html)"_qs;
    // Without a boundary parameter the type is kept but the body is not split.
    QTest::newRow("no boundary parameter keeps no parts")
        << QByteArray("Content-Type: multipart/mixed\n\n--\n\nplain\n----\n") << u"multipart/mixed"_qs;
    QTest::newRow("lone CR line ends")
        << QByteArray("Content-Type: multipart/mixed; boundary=b\r\r--b\rContent-Type: text/html\r\rx\r--b--\r")
        << u"multipart/mixed(text/html)"_qs;
    QTest::newRow("CR CR LF line ends")
        << QByteArray("Subject: s\r\r\nContent-Type: multipart/mixed; boundary=b\r\r\n\r\r\n"
                      "--b\r\r\nContent-Type: text/html\r\r\n\r\r\nx\r\r\n--b--\r\r\n")
        << u"multipart/mixed(text/html)"_qs;
}

void tst_MIMEParser::tree()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, shape);
    // The leading :: is needed because the fetched QString named shape hides the helper function.
    QCOMPARE(::shape(partFrom(message)), shape);
}

// The budget is MIMEParser::maxParts parts per message, counted across the whole tree.
void tst_MIMEParser::partBudget()
{
    // Delimiter lines alone enclose no parts and make none, however many there are.
    const QByteArray delimiters = "Content-Type: multipart/mixed; boundary=b\n\n" + QByteArray("--b\n").repeated(100'000);
    // Adjacent delimiter lines enclose no parts, so no children are made however many lines there
    // are.
    QVERIFY(partFrom(delimiters).children.isEmpty());

    // Past the budget the rest of the multipart is one last leaf, up to its closing line.
    const MIMEPart root = partFrom(manyParts(MIMEParser::maxParts + 10, "x"));
    QCOMPARE(root.children.size(), MIMEParser::maxParts);
    QCOMPARE(root.children.first()->rawBody.view().toByteArray(), QByteArray("x"));
    // The last child holds its own "x" plus the ten surplus parts with their delimiter lines, up
    // to the closing line.
    QCOMPARE(root.children.last()->rawBody.view().toByteArray(), QByteArray("x\n--b\n\n").repeated(10) + "x");
    // Exactly maxParts parts fit, so the last child is a normal part.
    QCOMPARE(partFrom(manyParts(MIMEParser::maxParts, "x")).children.last()->rawBody.view().toByteArray(), QByteArray("x"));

    // The budget is the message's: parts of nested multiparts and messages draw on it too.
    const QByteArray inner = manyParts(MIMEParser::maxParts / 2, "y");
    const QByteArray outer = "Content-Type: multipart/mixed; boundary=o\n\n--o\n" + inner + "\n--o\n"
        + "Content-Type: message/rfc822\n\n" + inner + "\n--o\n" + inner + "\n--o--\n";
    const MIMEPart nested = partFrom(outer);
    QCOMPARE(nested.children.size(), 3);
    qsizetype parts = 0;
    // A std::function lets the lambda call itself; it counts every child at every level, but not
    // the root.
    std::function<void(const MIMEPart &)> count = [&](const MIMEPart &part) {
        parts += part.children.size();
        for (const auto &child : part.children)
            count(*child);
    };
    count(nested);
    QCOMPARE(parts, MIMEParser::maxParts);
    // The earlier parts have used the whole budget, so the third copy gets no children.
    QVERIFY(nested.children.last()->children.isEmpty());
}

// Depth counts edges from the root: the leaf under twelve multiparts is at depth 12.
void tst_MIMEParser::nestingLimit()
{
    // Thirteen nested multiparts: depths 0 to 12; the one at depth 12 has no children.
    const MIMEPart root = partFrom(nestedMultiparts(13));
    const MIMEPart *part = &root;
    for (int depth = 0; depth < 12; ++depth) {
        QCOMPARE(part->contentType, u"multipart/mixed"_qs);
        QCOMPARE(part->children.size(), 1);
        part = part->children.first().get();
    }
    QCOMPARE(part->contentType, u"multipart/mixed"_qs);
    QVERIFY(part->children.isEmpty());

    // Twelve levels still reach the leaf at depth 12.
    QCOMPARE(mimeTreeDepth(partFrom(nestedMultiparts(12))), 12);
}

// A message/rfc822 body starts its nesting count at 0 again, so a full twelve-level multipart
// inside it is read completely.
void tst_MIMEParser::nestedMessage()
{
    const QByteArray inner = nestedMultiparts(12);
    const QByteArray wrapped = "Content-Type: multipart/mixed; boundary=outer\r\n\r\n--outer\r\n"
                               "Content-Type: message/rfc822\r\n\r\n"
        + inner + "\r\n--outer\r\nContent-Type: message/rfc822\r\nContent-Disposition: attachment\r\n\r\n" + inner
        + "\r\n--outer--\r\n";
    const MIMEPart root = partFrom(wrapped);
    QCOMPARE(root.children.size(), 2);
    const MIMEPart &forwarded = *root.children[0];
    QCOMPARE(forwarded.children.size(), 1);
    // The nested message counts its depth from 0 again: all twelve of its levels are read.
    QCOMPARE(mimeTreeDepth(*forwarded.children.first()), 12);
    // The forwarded copy must print the same tree as the inner bytes parsed alone.
    QCOMPARE(mimeTreeText(*forwarded.children.first()), mimeTreeText(partFrom(inner)));
    // The second copy, disposed as an attachment, is not parsed into children.
    QVERIFY(root.children[1]->children.isEmpty());

    // A base64 message/rfc822 body is decoded before it is read.
    const QByteArray encoded = "Content-Type: message/rfc822\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + QByteArray("Subject: inside\r\n\r\nhi").toBase64() + "\r\n";
    const MIMEPart decoded = partFrom(encoded);
    QCOMPARE(decoded.children.size(), 1);
    QCOMPARE(decoded.children.first()->headers[u"Subject"], u"inside"_qs);
}

// messageChain builds 10000 nested messages, far beyond maxTotalDepth.
void tst_MIMEParser::messageChainIsBounded()
{
    const MIMEPart root = partFrom(messageChain(10000));
    // Every level is a message/rfc822 node holding the next; past the total limit the chain stops.
    QCOMPARE(mimeTreeDepth(root), MIMEParser::maxTotalDepth);
    const MIMEPart *part = &root;
    while (!part->children.isEmpty())
        part = part->children.first().get();
    // The deepest node kept is still message/rfc822; its body is left unparsed and holds the rest
    // of the chain, hence more than 10000 bytes.
    QCOMPARE(part->contentType, u"message/rfc822"_qs);
    QVERIFY(part->rawBody.size() > 10000);

    // A chain just inside the limit is read to its end.
    const MIMEPart shallow = partFrom(messageChain(MIMEParser::maxTotalDepth));
    QCOMPARE(mimeTreeDepth(shallow), MIMEParser::maxTotalDepth);
    part = &shallow;
    while (!part->children.isEmpty())
        part = part->children.first().get();
    QCOMPARE(part->headers[u"Subject"], u"innermost"_qs);
}

void tst_MIMEParser::stackOverflowCorpusMessage()
{
    // Reads a message from the external mail corpus; the test is skipped when the file cannot be
    // opened.
    const QString path = TestSupport::corpusFolder() + u"/mimekit/messages/stack-overflow.txt"_qs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("the mail corpus is absent");
    const QByteArray bytes = file.readAll();
    const MIMEPart root = partFrom(bytes);
    QVERIFY(!root.headers.fields.isEmpty());
    // The depth may go up to the sum of the two limits, message nesting plus multipart nesting.
    QVERIFY(mimeTreeDepth(root) <= MIMEParser::maxTotalDepth + MIMEParser::maxDepth);
}

// Rows pair a header block with whether a part carrying it counts as an attachment.
void tst_MIMEParser::isAttachment_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<bool>("attachment");

    QTest::newRow("image without disposition or name") << QByteArray("Content-Type: image/png") << true;
    // text/calendar counts as an attachment only with a name parameter, even an empty one.
    QTest::newRow("text/calendar without name") << QByteArray("Content-Type: text/calendar") << false;
    QTest::newRow("text/calendar with name") << QByteArray("Content-Type: text/calendar; name=a.ics") << true;
    QTest::newRow("text/calendar with empty name") << QByteArray("Content-Type: text/calendar; name=\"\"") << true;
    // Plain text needs an attachment disposition; a file name or an inline disposition is not
    // enough.
    QTest::newRow("text/plain with a file name, no disposition")
        << QByteArray("Content-Type: text/plain\r\nContent-Disposition: x; filename=a.txt") << false;
    QTest::newRow("text/plain inline with a name")
        << QByteArray("Content-Type: text/plain; name=a.txt\r\nContent-Disposition: inline") << false;
    QTest::newRow("text/plain attachment")
        << QByteArray("Content-Type: text/plain\r\nContent-Disposition: attachment") << true;
    QTest::newRow("text/html attachment") << QByteArray("Content-Type: text/html\r\nContent-Disposition: attachment")
                                          << true;
    // A multipart is never an attachment, even when it is disposed as one.
    QTest::newRow("multipart attachment")
        << QByteArray("Content-Type: multipart/mixed\r\nContent-Disposition: attachment") << false;
    // The disposition value matches regardless of case.
    QTest::newRow("disposition in capitals") << QByteArray("Content-Type: text/plain\r\nContent-Disposition: ATTACHMENT")
                                             << true;
    QTest::newRow("message/rfc822") << QByteArray("Content-Type: message/rfc822") << true;
    QTest::newRow("application without anything") << QByteArray("Content-Type: application/octet-stream") << true;
    QTest::newRow("no content type") << QByteArray("X-A: 1") << false;
    // Text/html without a disposition is not an attachment, whatever the case of its type.
    QTest::newRow("type in capitals") << QByteArray("Content-Type: TEXT/HTML") << false;
}

void tst_MIMEParser::isAttachment()
{
    QFETCH(QByteArray, headers);
    QFETCH(bool, attachment);
    // The part is built from headers and an empty body, so only the headers decide the answer.
    QCOMPARE(MIMEPart(HeaderBlock::parse(headers), ByteSlice()).isAttachment(), attachment);
}

// Rows pair a header block with the file name the part reports, or none.
void tst_MIMEParser::filename_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<std::optional<QString>>("filename");

    // The disposition's filename takes precedence over the type's name.
    QTest::newRow("disposition filename wins over type name")
        << QByteArray("Content-Type: application/pdf; name=type.pdf\r\nContent-Disposition: attachment; filename=disp.pdf")
        << std::optional<QString>(u"disp.pdf"_qs);
    QTest::newRow("type name alone") << QByteArray("Content-Type: application/pdf; name=type.pdf")
                                     << std::optional<QString>(u"type.pdf"_qs);
    // Encoded words inside a quoted name are decoded.
    QTest::newRow("encoded word in a quoted name")
        << QByteArray("Content-Type: text/plain; name=\"=?UTF-8?B?w6k=?=.txt\"") << std::optional<QString>(u"é.txt"_qs);
    // The RFC 2231 extended form is percent-decoded in its stated charset.
    QTest::newRow("RFC 2231 name") << QByteArray("Content-Disposition: attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf")
                                   << std::optional<QString>(u"résumé.pdf"_qs);
    // A quoted empty file name yields no name at all.
    QTest::newRow("quoted empty file name is no name") << QByteArray("Content-Disposition: attachment; filename=\"\"")
                                                       << std::optional<QString>();
    // An empty unquoted filename falls back to the type's name.
    QTest::newRow("filename= without value falls back to the type's name")
        << QByteArray("Content-Type: application/zip; name=a.zip\r\nContent-Disposition: attachment; filename=")
        << std::optional<QString>(u"a.zip"_qs);
    // When a parameter repeats, the first value wins.
    QTest::newRow("first of two file names") << QByteArray("Content-Disposition: attachment; filename=a.exe; filename=a.txt")
                                             << std::optional<QString>(u"a.exe"_qs);
    QTest::newRow("first of two type names") << QByteArray("Content-Type: application/zip; name=one.zip; name=two.zip")
                                             << std::optional<QString>(u"one.zip"_qs);
    QTest::newRow("none") << QByteArray("Content-Type: application/pdf") << std::optional<QString>();
}

void tst_MIMEParser::filename()
{
    QFETCH(QByteArray, headers);
    QFETCH(std::optional<QString>, filename);
    const std::optional<QString> got = MIMEPart(HeaderBlock::parse(headers), ByteSlice()).filename();
    // The presence checks come first, so the values are compared only when both exist.
    QCOMPARE(got.has_value(), filename.has_value());
    if (got)
        QCOMPARE(*got, *filename);
}

// text() undoes the transfer encoding, then decodes with the declared charset or UTF-8 when none
// is given.
void tst_MIMEParser::textDecoding_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");

    QTest::newRow("no MIME headers") << QByteArray("Subject: x\r\n\r\nhi") << u"hi"_qs;
    // The encoding name is matched regardless of case.
    QTest::newRow("quoted-printable Latin-1")
        << QByteArray("Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: Quoted-Printable\r\n\r\ncaf=E9")
        << u"café"_qs;
    QTest::newRow("base64 UTF-8") << QByteArray("Content-Transfer-Encoding: base64\r\n\r\nY2Fmw6k=\r\n") << u"café"_qs;
    QTest::newRow("no charset reads UTF-8") << QByteArray("Content-Type: text/plain\r\n\r\ncaf\xC3\xA9") << u"café"_qs;
}

void tst_MIMEParser::textDecoding()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    QCOMPARE(partFrom(message).text(), text);
}

// The parser takes whole messages, so the ways the bytes can differ are how they are held (an owned buffer,
// a view into someone else's, a slice of a larger buffer) and whether a message stands alone or inside
// another: each must give the same tree.
void tst_MIMEParser::sameTreeHoweverTheBytesArrive()
{
    // The message has a preamble, an epilogue, a nested multipart/alternative and a base64 part,
    // and its first boundary is quoted.
    const QByteArray message = "From: a@example.com\r\nContent-Type: multipart/mixed; boundary=\"x\"\r\n\r\n"
                               "pre\r\n--x\r\nContent-Type: text/plain\r\n\r\nhello\r\n"
                               "--x\r\nContent-Type: multipart/alternative; boundary=y\r\n\r\n"
                               "--y\r\nContent-Type: text/plain\r\n\r\nplain\r\n--y\r\nContent-Type: text/html\r\n\r\n<b>h</b>\r\n--y--\r\n"
                               "--x\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n"
                               "--x--\r\nepilogue\r\n";
    const QString expected = mimeTreeText(partFrom(message));
    // The deepest parts are the two alternatives, under root and multipart/alternative.
    QCOMPARE(mimeTreeDepth(partFrom(message)), 2);

    // fromRawData wraps the existing bytes without copying them.
    QCOMPARE(mimeTreeText(partFrom(QByteArray::fromRawData(message.constData(), message.size()))), expected);

    const QByteArray padded = "garbage before" + message + "garbage after";
    // "garbage before" is 14 bytes, so the slice is exactly the message inside a larger buffer.
    const QByteArray slice = padded.sliced(14, message.size());
    QCOMPARE(mimeTreeText(partFrom(slice)), expected);

    // Byte at a time into a growing buffer: the buffer's spare capacity must not leak into any part.
    QByteArray grown;
    // Appending a byte at a time leaves the buffer with spare capacity past its size.
    for (char c : message)
        grown.append(c);
    QCOMPARE(mimeTreeText(partFrom(grown)), expected);

    // Wrapped as a message/rfc822 body, the message must parse to the same subtree.
    const MIMEPart wrapper = partFrom("Content-Type: message/rfc822\r\n\r\n" + message);
    QCOMPARE(wrapper.children.size(), 1);
    QCOMPARE(mimeTreeText(*wrapper.children.first()), expected);

    // Each part cut out of the multipart and parsed alone gives that part's subtree.
    const MIMEPart root = partFrom(message);
    // Splitting the root's raw body by boundary x must give one chunk per child.
    const QList<QByteArrayView> chunks = MIMEParser::split(root.rawBody.view(), u"x");
    QCOMPARE(chunks.size(), root.children.size());
    for (qsizetype i = 0; i < chunks.size(); ++i)
        QCOMPARE(mimeTreeText(partFrom(chunks[i].toByteArray())), mimeTreeText(*root.children[i]));
}

// The leaf must keep its body after the input is overwritten and both the input and the root are
// gone.
void tst_MIMEParser::bodiesOutliveTheInput()
{
    std::shared_ptr<const MIMEPart> leaf;
    {
        QByteArray message = "Content-Type: multipart/mixed; boundary=x\r\n\r\n--x\r\n\r\nkept bytes\r\n--x--\r\n";
        MIMEPart root = partFrom(message);
        // The shared pointer keeps the leaf alive after root goes out of scope.
        leaf = root.children.first();
        // The input is overwritten before the scope closes, so a body still pointing at it would
        // read as z's.
        message.fill('z');
    }
    QCOMPARE(leaf->rawBody.view().toByteArray(), QByteArray("kept bytes"));
    // The decoded body is the caller's to modify; appending to it must not change rawBody.
    QByteArray body = leaf->decodedBody();
    body.append("!");
    QCOMPARE(leaf->rawBody.view().toByteArray(), QByteArray("kept bytes"));
}

// Generates a main() that runs this test object without a QApplication; the .moc include follows
// because the Q_OBJECT class is defined in this file.
QTEST_APPLESS_MAIN(tst_MIMEParser)
#include "tst_MIMEParser.moc"
