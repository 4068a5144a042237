/*
 * Tests the IMAP value layer from raw response bytes up to parsed meaning: tokenizing, integer
 * reading, response accessors, FETCH items, literal markers, the response assembler's limits,
 * modified UTF-7 mailbox names, UID sets, quoting, STATUS lines, body-structure scanning and list
 * nesting. The helpers in the anonymous namespace turn a response written as text into segments,
 * build an IMAPResponse from them, and render values as one compact string ("a:" atom, "s:"
 * string, NIL, parenthesised lists). That lets each data row state its whole expected result as a
 * single string. Most slots are data-driven: a *_data slot adds rows and its partner reads them
 * with QFETCH.
 */
#include "BodyStructure.h"
#include "FetchItem.h"
#include "IMAPClient.h"
#include "IMAPResponseAssembler.h"
#include "MailError.h"
#include "IMAPName.h"
#include "Tokenizer.h"

#include <QTest>
#include <QTimeZone>

namespace {

// Builds segments from a response written as text, where "{n}" at a line end announces the next
// n bytes as a literal and "\n" separates lines.
QList<Segment> segmentsOf(const QByteArray &wire)
{
    // Splits the text at each "\n" into text segments; a line whose end announces a literal is
    // followed by a literal segment of that many bytes.
    QList<Segment> segments;
    qsizetype pos = 0;
    while (pos < wire.size()) {
        // Text without a final newline takes the rest as its last line; pos then passes the end
        // and the loop stops.
        qsizetype lf = wire.indexOf('\n', pos);
        if (lf < 0)
            lf = wire.size();
        const QByteArray line = wire.mid(pos, lf - pos);
        segments.append({Segment::Kind::text, line});
        pos = lf + 1;
        // The literal starts right after the line's "\n". Its own trailing "\n" is not consumed,
        // so "{5}\nhello\n)" gives the text segments "", then ")". The tokenizer has to accept
        // that empty text line.
        if (const auto n = IMAPResponseAssembler::literalLength(line)) {
            // If fewer than n bytes remain, QByteArray::mid returns only those, so a cut-off
            // literal comes out shorter than announced.
            segments.append({Segment::Kind::literal, wire.mid(pos, *n)});
            pos += *n;
        }
    }
    return segments;
}

// Builds a response as the assembler would: the tag is the text before the first space, and only
// what follows is tokenized.
IMAPResponse responseOf(const QByteArray &wire)
{
    // The wire must not be empty, because the first segment is read unconditionally.
    QList<Segment> segments = segmentsOf(wire);
    // A reference, so the assignment below rewrites the first segment in place and the tokenizer
    // never sees the tag.
    QByteArray &first = segments.first().bytes;
    // A line with no space is not meant for this helper; responseAccessors builds its "*" row by
    // hand instead.
    const qsizetype space = first.indexOf(' ');
    IMAPResponse r;
    r.tag = QString::fromUtf8(first.left(space));
    // The line text is capped at 400 characters, counted from just after the tag.
    r.line = QString::fromUtf8(first.mid(space + 1).left(400));
    first = first.mid(space + 1);
    r.tokens = Tokenizer(segments).parseAll();
    return r;
}

// Renders a value recursively: atoms as "a:text", strings as "s:" plus their bytes read as UTF-8,
// NIL bare, and lists in parentheses.
QString show(const IMAPValue &v)
{
    switch (v.kind()) {
    case IMAPValue::Kind::atom:
        return u"a:"_qs + v.atomText();
    case IMAPValue::Kind::string:
        return u"s:"_qs + QString::fromUtf8(v.bytes());
    case IMAPValue::Kind::nilValue:
        return u"NIL"_qs;
    case IMAPValue::Kind::list: {
        QStringList parts;
        for (const auto &e : v.elements())
            parts.append(show(e));
        return u'(' + parts.join(u' ') + u')';
    }
    }
    // Reached only for a kind value outside the enumerators, because every case above returns.
    return {};
}

QString showAll(const QList<IMAPValue> &values)
{
    QStringList parts;
    for (const auto &v : values)
        parts.append(show(v));
    return parts.join(u' ');
}

// Parses one text segment and keeps its first value. QList::value returns a default-constructed
// IMAPValue when nothing was parsed.
IMAPValue parseOne(const QByteArray &text)
{
    return Tokenizer({{Segment::Kind::text, text}}).parseAll().value(0);
}

} // namespace

// QTest runs the private slots in declaration order, and each x_data slot feeds its rows to the
// slot x.
class tst_IMAPValues : public QObject {
    Q_OBJECT
private slots:
    void tokenizer_data();
    void tokenizer();
    void tokenizerByteAtATimeMatchesWhole();
    void integers_data();
    void integers();
    void responseAccessors_data();
    void responseAccessors();
    void fetchItem();
    void literalMarker_data();
    void literalMarker();
    void assembler_data();
    void assembler();
    void names_data();
    void names();
    void decodeTolerance_data();
    void decodeTolerance();
    void uidSets_data();
    void uidSets();
    void quoting();
    void parseStatus_data();
    void parseStatus();
    void bodyStructure_data();
    void bodyStructure();
    void nestingBound();
};

void tst_IMAPValues::tokenizer_data()
{
    // "values" is the showAll rendering, with " !" appended when the tokenizer reports the input
    // as malformed.
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("values");
    QTest::newRow("atoms and numbers") << QByteArray("23 EXISTS") << u"a:23 a:EXISTS"_qs;
    // NIL is recognised in any letter case, but only unquoted.
    QTest::newRow("NIL in any case, quoted NIL is a string")
        << QByteArray("nil Nil NIL \"NIL\"") << u"NIL NIL NIL s:NIL"_qs;
    QTest::newRow("escapes in quoted strings") << QByteArray(R"("a\"b\\c")") << u"s:a\"b\\c"_qs;
    QTest::newRow("unterminated quote ends at the line end") << QByteArray("\"abc") << u"s:abc"_qs;
    // A backslash with nothing after it to escape is kept literally.
    QTest::newRow("backslash at the very end stays") << QByteArray("\"ab\\") << u"s:ab\\"_qs;
    // Brackets keep their contents, spaces and parentheses included, inside one atom, and the
    // "<0>" partial suffix stays attached.
    QTest::newRow("section specifier is one atom")
        << QByteArray("BODY[HEADER.FIELDS (FROM TO)]<0> x") << u"a:BODY[HEADER.FIELDS (FROM TO)]<0> a:x"_qs;
    QTest::newRow("nested lists") << QByteArray("(a (b \"c\") NIL ())") << u"(a:a (a:b s:c) NIL ())"_qs;
    // Tolerated faults are read as far as they go and flagged ("!").
    QTest::newRow("stray close parenthesis") << QByteArray(") a") << u"a:) a:a !"_qs;
    QTest::newRow("list left open") << QByteArray("(a b") << u"(a:a a:b) !"_qs;
    QTest::newRow("inner list left open")
        << QByteArray("1 FETCH (FLAGS (\\Seen UID 4") << u"a:1 a:FETCH (a:FLAGS (a:\\Seen a:UID a:4)) !"_qs;
    // segmentsOf splits this into a text line, a five-byte literal, an empty text line and ")".
    // The result shows the literal joined into the open list as a string.
    QTest::newRow("literal inside a list")
        << QByteArray("1 FETCH (BODY[] {5}\nhello\n)") << u"a:1 a:FETCH (a:BODY[] s:hello)"_qs;
    // "{5}" is not at the line end, so no literal is announced. The tokenizer then meets the
    // marker inside the text, drops it and flags the line.
    QTest::newRow("marker with no literal is dropped") << QByteArray("a {5} b") << u"a:a a:b !"_qs;
    // The literal is zero bytes, so the "\n" right after it yields an empty text line, and " y"
    // follows as its own line.
    QTest::newRow("empty literal") << QByteArray("x {0}\n\n y") << u"a:x s: a:y"_qs;
    QTest::newRow("control bytes are atoms") << QByteArray("a\x01\x02 b") << u"a:a\x01\x02 a:b"_qs;
    // A lone 0xE9 byte is not valid UTF-8, so it turns into U+FFFD when the string is rendered.
    QTest::newRow("invalid UTF-8 is replaced") << QByteArray("\"caf\xe9\"") << u"s:caf\uFFFD"_qs;
}

void tst_IMAPValues::tokenizer()
{
    QFETCH(QByteArray, wire);
    QFETCH(QString, values);
    Tokenizer tokenizer(segmentsOf(wire));
    const QString shown = showAll(tokenizer.parseAll());
    // malformed() is read after parseAll, because it reports what the whole parse met.
    QCOMPARE(tokenizer.malformed() ? shown + u" !"_qs : shown, values);
}

void tst_IMAPValues::tokenizerByteAtATimeMatchesWhole()
{
    // The tokenizer works on whole segments; what matters is that next() and parseAll() agree.
    const QByteArray wire("* 1 FETCH (UID 5 FLAGS (\\Seen) BODY[] {3}\nabc\n X-GM-LABELS (\"&AOk-t&AOk-\" Inbox))");
    // Two tokenizers over separate segment lists, since parsing consumes a tokenizer's input.
    Tokenizer all(segmentsOf(wire));
    Tokenizer one(segmentsOf(wire));
    QList<IMAPValue> stepwise;
    // next() yields values until it returns an empty optional; the test fails if the stepwise
    // values differ from parseAll's.
    while (auto v = one.next())
        stepwise.append(*v);
    QCOMPARE(showAll(stepwise), showAll(all.parseAll()));
}

void tst_IMAPValues::integers_data()
{
    // "-" in the value column stands for no integer.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::newRow("plus") << u"+17"_qs << u"17"_qs;
    QTest::newRow("minus") << u"-3"_qs << u"-3"_qs;
    // Any non-digit after the digits rejects the whole atom, not just the trailing part.
    QTest::newRow("trailing letter") << u"12a"_qs << u"-"_qs;
    QTest::newRow("empty") << u""_qs << u"-"_qs;
    QTest::newRow("sign alone") << u"+"_qs << u"-"_qs;
    // The bounds of a signed 64-bit integer are accepted exactly, and one past the maximum is
    // rejected.
    QTest::newRow("max") << u"9223372036854775807"_qs << u"9223372036854775807"_qs;
    QTest::newRow("min") << u"-9223372036854775808"_qs << u"-9223372036854775808"_qs;
    QTest::newRow("overflow") << u"9223372036854775808"_qs << u"-"_qs;
}

void tst_IMAPValues::integers()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    const auto n = IMAPValue::atom(text).toInt();
    // The number is printed back so an accepted "+17" must come out as "17".
    QCOMPARE(n ? QString::number(*n) : u"-"_qs, value);
}

void tst_IMAPValues::responseAccessors_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("kind");
    // "code" is the code name, "|" and the code text, or "-" when the response has no bracketed
    // code.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("status");
    QTest::newRow("OK with CAPABILITY code") << QByteArray("* OK [CAPABILITY IMAP4rev1 IDLE] ready") << u"OK"_qs
                                             << u"CAPABILITY|IMAP4rev1 IDLE"_qs << u"ready"_qs;
    // In an untagged numbered response the kind is the word after the number, and with no further
    // text the status text is that word.
    QTest::newRow("EXPUNGE with number") << QByteArray("* 4 EXPUNGE") << u"EXPUNGE"_qs << u"-"_qs << u"EXPUNGE"_qs;
    QTest::newRow("UIDVALIDITY") << QByteArray("* OK [UIDVALIDITY 1700000000] ok") << u"OK"_qs
                                 << u"UIDVALIDITY|1700000000"_qs << u"ok"_qs;
    QTest::newRow("NO with code") << QByteArray("P0001 NO [AUTHENTICATIONFAILED] Invalid credentials") << u"NO"_qs
                                  << u"AUTHENTICATIONFAILED|"_qs << u"Invalid credentials"_qs;
    QTest::newRow("NO without code") << QByteArray("P0001 NO no such mailbox") << u"NO"_qs << u"-"_qs
                                     << u"no such mailbox"_qs;
    // A "]" without an opening "[" is no code, so the status text keeps the whole rest of the
    // line.
    QTest::newRow("] without [") << QByteArray("P0001 NO odd] text") << u"NO"_qs << u"-"_qs << u"odd] text"_qs;
    // A bracket holding only spaces still counts as a code, with an empty name and empty text.
    QTest::newRow("brackets around spaces") << QByteArray("* OK [  ] x") << u"OK"_qs << u"|"_qs << u"x"_qs;
    // With no tokens, both kind and status text come back empty.
    QTest::newRow("no tokens") << QByteArray("*") << u""_qs << u"-"_qs << u""_qs;
}

void tst_IMAPValues::responseAccessors()
{
    QFETCH(QByteArray, wire);
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QFETCH(QString, status);
    IMAPResponse r;
    // responseOf needs a space after the tag, so the tag-only row sets just the tag and leaves the
    // tokens empty.
    if (wire.contains(' ')) {
        r = responseOf(wire);
    } else {
        r.tag = QString::fromUtf8(wire);
    }
    QCOMPARE(r.kind(), kind);
    const auto c = r.code();
    QCOMPARE(c ? c->first + u'|' + c->second : u"-"_qs, code);
    QCOMPARE(r.statusText(), status);
}

void tst_IMAPValues::fetchItem()
{
    // UID appears twice, once in lower case. uid() returning 513 shows that the name is matched
    // regardless of case and that the later pair wins.
    const IMAPResponse r = responseOf(
        "* 12 FETCH (UID 512 FLAGS (\\Seen \\Flagged NIL) INTERNALDATE \"05-Mar-2024 09:15:00 +0100\" BODY[] {5}\nhello\n"
        " BODY[TEXT]<0> NIL X-GM-LABELS (\"Entw&APw-rfe\" NIL \\Important) uid 513)");
    const FetchItem item(r);
    QCOMPARE(item.seq, 12);
    QCOMPARE(item.uid(), std::optional<quint32>(513));
    // NIL inside the flag list is skipped, not turned into a flag.
    QCOMPARE(item.flags(), (QStringList{u"\\Seen"_qs, u"\\Flagged"_qs}));
    // 09:15 at +0100 is 08:15 UTC. internalDate gives that instant as seconds since the epoch,
    // held in a double.
    QCOMPARE(item.internalDate(), std::optional<double>(QDateTime(QDate(2024, 3, 5), QTime(8, 15), QTimeZone::utc())
                                                            .toSecsSinceEpoch()));
    QCOMPARE(item.section(u"BODY[]"_qs), std::optional<QByteArray>("hello"));
    // "BODY[TEXT]" finds "BODY[TEXT]<0>" by prefix. Its NIL value gives an empty byte array, which
    // differs from nullopt.
    QCOMPARE(item.section(u"BODY[TEXT]"_qs), std::optional<QByteArray>(QByteArray()));
    // No section in this response starts with "BODY[HEADER", so nothing is found.
    QCOMPARE(item.section(u"BODY[HEADER"_qs), std::nullopt);
    // Labels are decoded from modified UTF-7, NIL is skipped and the system label "\Important" is
    // kept as sent.
    QCOMPARE(item.gmailLabels(), (QStringList{u"Entwürfe"_qs, u"\\Important"_qs}));
    // A prefix finds the first section in the server's order.
    const FetchItem sections(responseOf("* 3 FETCH (BODY[HEADER.FIELDS (FROM)] {1}\na BODY[TEXT] {1}\nb)"));
    QCOMPARE(sections.section(u"BODY["_qs), std::optional<QByteArray>("a"));

    // "x" is no sequence number, so seq is 0. FLAGS without a list gives no flags. 4294967296 is
    // one past the largest quint32, so uid() rejects it.
    const FetchItem odd(responseOf("* x FETCH (FLAGS \\Seen UID 4294967296)"));
    QCOMPARE(odd.seq, 0);
    QCOMPARE(odd.flags(), QStringList());
    QCOMPARE(odd.uid(), std::nullopt);
    QCOMPARE(FetchItem(responseOf("* 1 FETCH")).values.size(), 0);
    // 31 February is no date, so the date is rejected rather than rolled over into March.
    QCOMPARE(FetchItem(responseOf("* 1 FETCH (INTERNALDATE \"31-Feb-2024 09:15:00 +0100\")")).internalDate(),
             std::nullopt);
}

void tst_IMAPValues::literalMarker_data()
{
    QTest::addColumn<QByteArray>("line");
    // -1 stands for no literal, through value_or in the test slot.
    QTest::addColumn<qint64>("length");
    QTest::newRow("plain") << QByteArray("* 1 FETCH (BODY[] {12}") << qint64(12);
    // The "+" of a non-synchronising literal is allowed before the closing brace.
    QTest::newRow("non-synchronising") << QByteArray("x {7+}") << qint64(7);
    QTest::newRow("empty braces") << QByteArray("x {}") << qint64(-1);
    QTest::newRow("plus only") << QByteArray("x {+}") << qint64(-1);
    QTest::newRow("letter inside") << QByteArray("x {1a}") << qint64(-1);
    QTest::newRow("beyond 64 bits") << QByteArray("x {99999999999999999999}") << qint64(-1);
    // The marker has to end the line; text after it means no literal is announced.
    QTest::newRow("not at the end") << QByteArray("x {5} y") << qint64(-1);
}

void tst_IMAPValues::literalMarker()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, length);
    QCOMPARE(IMAPResponseAssembler::literalLength(line).value_or(-1), length);
}

void tst_IMAPValues::assembler_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("response");
    QTest::newRow("one line") << QByteArray("* 3 EXISTS") << u"* a:3 a:EXISTS"_qs;
    QTest::newRow("literal, then the rest of the line")
        << QByteArray("* 1 FETCH (BODY[] {5}\nhello UID 4)") << u"* a:1 a:FETCH (a:BODY[] s:hello a:UID a:4)"_qs;
    // A continuation request is rendered as its raw line after "|", since the test reads line
    // rather than tokens for tag "+".
    QTest::newRow("continuation request keeps its text") << QByteArray("+ go ahead") << u"+ | + go ahead"_qs;
    QTest::newRow("tagged answer") << QByteArray("P0001 OK [READ-WRITE] done") << u"P0001 a:OK a:[READ-WRITE] a:done"_qs;
    // A truncated FETCH reads as far as it goes and is flagged ("!"), so a caller can tell.
    QTest::newRow("truncated FETCH is flagged")
        << QByteArray("* 1 FETCH (UID 4 FLAGS (\\Seen") << u"* a:1 a:FETCH (a:UID a:4 a:FLAGS (a:\\Seen)) !"_qs;
    // 268435457 is one byte over 268435456. That larger value is not rejected on its own in the
    // next row, so it lies within the per-literal bound.
    QTest::newRow("reject: literal over its bound")
        << QByteArray("* 1 FETCH (BODY[] {268435457}") << u"error: a literal of 268435457 bytes is too large"_qs;
    // Each literal here is within its own bound, so the rejection comes from the running total of
    // the response.
    QTest::newRow("reject: literals over the response bound")
        << QByteArray("* 1 FETCH (A {268435456}\n B {268435456}\n C {1}\nx)")
        << u"error: the response is too large"_qs;
    // 200 open parentheses exceed the bound of 100 before any closes.
    QTest::newRow("reject: lists nested too deep")
        << QByteArray("* ") + QByteArray(200, '(') << u"error: lists nested more than 100 deep"_qs;
}

void tst_IMAPValues::assembler()
{
    QFETCH(QByteArray, wire);
    QFETCH(QString, response);
    // Fed the way readResponse feeds it: a line, then each literal the line announces.
    IMAPResponseAssembler assembler;
    qsizetype pos = 0;
    auto nextLine = [&] {
        qsizetype lf = wire.indexOf('\n', pos);
        if (lf < 0)
            lf = wire.size();
        const QByteArray line = wire.mid(pos, lf - pos);
        pos = lf + 1;
        return line;
    };
    QString shown;
    try {
        // addLine returns the length of the literal the line announces. The loop feeds that
        // literal and the line after it until a line announces none.
        for (auto length = assembler.addLine(nextLine()); length; length = assembler.addLine(nextLine())) {
            // A literal larger than the row stands for bytes a test cannot hold: it is announced only.
            const QByteArray literal = *length <= wire.size() - pos ? wire.mid(pos, *length) : QByteArray();
            pos += literal.size();
            assembler.addLiteral(literal);
        }
        // take() is called only once no literal is pending; it hands over the finished response.
        const IMAPResponse r = assembler.take();
        shown = r.tag + u' ' + (r.tag == u"+"_qs ? u"| "_qs + r.line : showAll(r.tokens)) + (r.malformed ? u" !"_qs : u""_qs);
    } catch (const MailError &e) {
        shown = u"error: "_qs + e.text;
    }
    QCOMPARE(shown, response);
}

void tst_IMAPValues::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("Entwürfe") << u"Entwürfe"_qs << u"Entw&APw-rfe"_qs;
    // A literal "&" is written as "&-", so it cannot be mistaken for the start of an encoded run.
    QTest::newRow("Sent & Drafts") << u"Sent & Drafts"_qs << u"Sent &- Drafts"_qs;
    QTest::newRow("A & B") << u"A & B"_qs << u"A &- B"_qs;
    QTest::newRow("A&B") << u"A&B"_qs << u"A&-B"_qs;
    QTest::newRow("Входящие") << u"Входящие"_qs << u"&BBIERQQ+BDQETwRJBDgENQ-"_qs;
    QTest::newRow("受信トレイ") << u"受信トレイ"_qs << u"&U9dP4TDIMOwwpA-"_qs;
    QTest::newRow("INBOX") << u"INBOX"_qs << u"INBOX"_qs;
    // Printable ASCII other than "&", "/" and digits included, passes through unchanged.
    QTest::newRow("Projects/2026") << u"Projects/2026"_qs << u"Projects/2026"_qs;
    // A character above U+FFFF is encoded as its UTF-16 surrogate pair inside a single "&...-"
    // run.
    QTest::newRow("emoji above U+FFFF") << u"Mail 📬"_qs << u"Mail &2D3c7A-"_qs;
}

// Every name round-trips through modified UTF-7 as pure ASCII.
void tst_IMAPValues::names()
{
    QFETCH(QString, name);
    QFETCH(QString, encoded);
    const QString e = IMAPName::encode(name);
    QCOMPARE(e, encoded);
    // Every character of the encoded form must be below 0x80, that is plain ASCII.
    for (const QChar c : e)
        QVERIFY(c.unicode() < 0x80);
    // Decoding the encoded form must give back the original name exactly.
    QCOMPARE(IMAPName::decode(e), name);
}

void tst_IMAPValues::decodeTolerance_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("decoded");
    // An "&" with no closing "-" is not an encoded run, so decoding keeps it.
    QTest::newRow("& never followed by -") << u"A&B"_qs << u"A&B"_qs;
    QTest::newRow("&- is &") << u"x&-y"_qs << u"x&y"_qs;
    QTest::newRow("invalid base64 stays") << u"&!!!-"_qs << u"&!!!-"_qs;
    // "AP" is 12 bits, one byte and a remainder, which is not a whole UTF-16 unit, so the run is
    // left as written.
    QTest::newRow("odd byte count stays") << u"&AP-"_qs << u"&AP-"_qs;
    QTest::newRow("no ampersand") << u"plain"_qs << u"plain"_qs;
}

void tst_IMAPValues::decodeTolerance()
{
    QFETCH(QString, input);
    QFETCH(QString, decoded);
    QCOMPARE(IMAPName::decode(input), decoded);
}

void tst_IMAPValues::uidSets_data()
{
    QTest::addColumn<QList<quint32>>("uids");
    QTest::addColumn<QString>("set");
    // The UIDs are sorted and de-duplicated, consecutive runs become "a:b", and single UIDs stand
    // alone, all joined by commas.
    QTest::newRow("UID ranges are written compactly") << QList<quint32>{1, 2, 3, 5, 7, 8, 9} << u"1:3,5,7:9"_qs;
    QTest::newRow("Unsorted UIDs with repeats") << QList<quint32>{9, 3, 1, 2, 3} << u"1:3,9"_qs;
    QTest::newRow("repeats both sides") << QList<quint32>{9, 3, 2, 1, 2, 3} << u"1:3,9"_qs;
    QTest::newRow("one") << QList<quint32>{42} << u"42"_qs;
    // A run ending at 4294967295, the largest quint32, is still closed and written correctly.
    QTest::newRow("top of the range") << QList<quint32>{4294967295u, 4294967294u} << u"4294967294:4294967295"_qs;
    // No UIDs give an empty set string.
    QTest::newRow("empty") << QList<quint32>{} << u""_qs;
}

void tst_IMAPValues::uidSets()
{
    QFETCH(QList<quint32>, uids);
    QFETCH(QString, set);
    QCOMPARE(IMAPClient::uidSet(uids), set);
}

void tst_IMAPValues::quoting()
{
    // The backslash is doubled before the quote is escaped, so the escaping backslash is not doubled again.
    QCOMPARE(IMAPClient::quoted(u"a\"b\\c"_qs), u"\"a\\\"b\\\\c\""_qs);
    IMAPClient client({u"x"_qs, 1, Security::none}, {}, {}, std::nullopt);
    // A plain ASCII name is sent as a text part.
    QCOMPARE(client.mailboxArgument(u"INBOX"_qs).first().kind, CommandPart::Kind::text);
    // This client sends a non-ASCII name as a literal.
    QCOMPARE(client.mailboxArgument(u"Entwürfe"_qs).first().kind, CommandPart::Kind::literal);
    // A line feed or a NUL byte in a name also forces a literal.
    QCOMPARE(client.mailboxArgument(u"a\nb"_qs).first().kind, CommandPart::Kind::literal);
    QCOMPARE(client.mailboxArgument(u"a\0b"_qs).first().kind, CommandPart::Kind::literal);
    // Built with the trailing options whose flag is true, this client sends the same non-ASCII
    // name as a quoted text string.
    const IMAPClient utf8({u"127.0.0.1"_qs, 1, Security::none}, u"u"_qs, u"p"_qs, std::nullopt, {nullptr, {}, true});
    QCOMPARE(utf8.mailboxArgument(u"Entwürfe"_qs).first(), CommandPart::text(u"\"Entwürfe\""_qs));
    // Even with that option set, a carriage return still forces a literal.
    QCOMPARE(utf8.mailboxArgument(u"a\rb"_qs).first().kind, CommandPart::Kind::literal);
}

void tst_IMAPValues::parseStatus_data()
{
    QTest::addColumn<QString>("line");
    // "status" lists exists, uidValidity, uidNext and modSeq in that order, or "-" when parsing
    // fails.
    QTest::addColumn<QString>("status");
    QTest::newRow("A folder's STATUS is read (count, next UID, validity, modseq)")
        << u"* STATUS \"[Gmail]/Sent Mail\" (MESSAGES 1204 UIDNEXT 9811 UIDVALIDITY 7 HIGHESTMODSEQ 4412093)"_qs
        << u"1204 7 9811 4412093"_qs;
    QTest::newRow("A folder name with brackets and parentheses doesn't confuse it")
        << u"* STATUS \"Work (old)\" (MESSAGES 3 UIDNEXT 4 UIDVALIDITY 1)"_qs << u"3 1 4 0"_qs;
    // Attribute names match regardless of case, and the line needs no leading "*".
    QTest::newRow("lower-case names") << u"STATUS x (messages 2 uidnext 9)"_qs << u"2 0 9 0"_qs;
    // MESSAGES is required: without it, or with a non-numeric value, there is no result.
    QTest::newRow("no MESSAGES") << u"STATUS x (UIDNEXT 4)"_qs << u"-"_qs;
    QTest::newRow("MESSAGES x") << u"STATUS x (MESSAGES x)"_qs << u"-"_qs;
    QTest::newRow("no parentheses") << u"STATUS x"_qs << u"-"_qs;
}

void tst_IMAPValues::parseStatus()
{
    QFETCH(QString, line);
    QFETCH(QString, status);
    const auto s = IMAPClient::parseStatus(line);
    QCOMPARE(s ? u"%1 %2 %3 %4"_qs.arg(s->exists).arg(s->uidValidity).arg(s->uidNext).arg(s->modSeq) : u"-"_qs,
             status);
}

void tst_IMAPValues::bodyStructure_data()
{
    QTest::addColumn<QByteArray>("structure");
    // "attachment" is what BodyStructure::scan returns for the parsed structure.
    QTest::addColumn<bool>("attachment");
    QTest::newRow("text/plain") << QByteArray("(\"text\" \"plain\" (\"charset\" \"utf-8\") NIL NIL \"7bit\" 10 1)")
                                << false;
    QTest::newRow("application/pdf") << QByteArray("(\"application\" \"pdf\" NIL NIL NIL \"base64\" 100)") << true;
    // A signature part does not count as an attachment, although application/pdf does.
    QTest::newRow("pkcs7 signature") << QByteArray("(\"application\" \"pkcs7-signature\" NIL NIL NIL \"base64\" 1)")
                                     << false;
    QTest::newRow("text/calendar") << QByteArray("(\"text\" \"calendar\" NIL NIL NIL \"7bit\" 1 1)") << false;
    QTest::newRow("application/ics") << QByteArray("(\"application\" \"ics\" NIL NIL NIL \"7bit\" 1)") << false;
    QTest::newRow("message/rfc822") << QByteArray("(\"message\" \"rfc822\" NIL NIL NIL \"7bit\" 1)") << true;
    // Declared inline, an image with a filename does not count.
    QTest::newRow("inline image with filename")
        << QByteArray("(\"image\" \"png\" NIL NIL NIL \"base64\" 1 NIL (\"inline\" (\"filename\" \"a.png\")) NIL)")
        << false;
    QTest::newRow("image as attachment")
        << QByteArray("(\"image\" \"png\" NIL NIL NIL \"base64\" 1 NIL (\"attachment\" NIL) NIL)") << true;
    // A text part with a filename counts even though it is declared inline, and the disposition
    // and parameter names match regardless of case.
    QTest::newRow("inline text with filename")
        << QByteArray("(\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1 NIL (\"INLINE\" (\"FILENAME\" \"a.txt\")) NIL)")
        << true;
    // A "name" content-type parameter alone does not make a text part count.
    QTest::newRow("name parameter alone") << QByteArray("(\"text\" \"plain\" (\"name\" \"a.txt\") NIL NIL \"7bit\" 1 1)")
                                          << false;
    QTest::newRow("alternative") << QByteArray("((\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1)(\"text\" \"html\" NIL NIL "
                                               "NIL \"7bit\" 1 1) \"alternative\")")
                                 << false;
    // A multipart counts when any part inside it counts, here the zip.
    QTest::newRow("mixed with zip") << QByteArray("((\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1)(\"application\" \"zip\" "
                                                  "NIL NIL NIL \"base64\" 1) \"mixed\")")
                                    << true;
    QTest::newRow("signed") << QByteArray("((\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1)(\"application\" "
                                          "\"pgp-signature\" NIL NIL NIL \"7bit\" 1) \"signed\")")
                            << false;
    // A value that is not a list, or an empty list, is never an attachment.
    QTest::newRow("not a list") << QByteArray("NIL") << false;
    QTest::newRow("empty list") << QByteArray("()") << false;
}

void tst_IMAPValues::bodyStructure()
{
    QFETCH(QByteArray, structure);
    QFETCH(bool, attachment);
    QCOMPARE(BodyStructure::scan(parseOne(structure)), attachment);
}

void tst_IMAPValues::nestingBound()
{
    // 5000 nested lists go far past the depth bound, and the parser must flag this rather than
    // fail.
    Tokenizer deep({{Segment::Kind::text, QByteArray(5000, '(') + QByteArray(5000, ')')}});
    deep.parseAll();
    QVERIFY(deep.tooDeep());
    // 100 levels is still within the bound.
    Tokenizer fine({{Segment::Kind::text, QByteArray(100, '(') + QByteArray(100, ')')}});
    fine.parseAll();
    QVERIFY(!fine.tooDeep());
    // A line of nothing but dropped markers must not recurse.
    Tokenizer markers({{Segment::Kind::text, QByteArray(2'000'000, '{') + '}'}});
    // Every "{" is a dropped marker, and "{}" announces nothing, so the line yields no values at
    // all.
    QCOMPARE(markers.parseAll().size(), 0);
}

QTEST_GUILESS_MAIN(tst_IMAPValues)
#include "tst_IMAPValues.moc"
