/*
 * Data-driven Qt Test cases for the mail codec helpers: charset label lookup and byte decoding in
 * Charset, transfer decoding and quoted-printable encoding in TransferEncoding, and format=flowed
 * unwrapping in Flowed. Each check is a pair of slots: the _data slot builds named rows with
 * QTest::addColumn and newRow, and the matching slot fetches one row at a time with QFETCH and
 * compares the result of a single call. The rows act as the specification, each pinning one rule
 * about labels, fallbacks, line endings or malformed input.
 */
#include "Charset.h"
#include "Flowed.h"
#include "TransferEncoding.h"

#include <QTest>

namespace {

// Builds raw bytes from integers so rows can hold bytes above 0x7F without escapes in string
// literals; each value is cast to char, which keeps its low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

// One test object whose private slots Qt Test runs in declaration order, each _data slot feeding
// the slot with the same name minus the suffix.
class CharsetTest : public QObject
{
    Q_OBJECT

private slots:
    // Label lookup trims blanks, double quotes and apostrophes and maps aliases onto converter
    // names. Some legacy labels are widened: ISO-8859-1 goes to the windows-1252 converter, gb2312
    // to gb18030 and ks_c_5601-1987 to windows-949, while plain euc-kr keeps a strict converter. A
    // label finds nothing if it is empty after trimming or unknown, or if it holds an inner blank,
    // a control byte or a non-ASCII character.
    void encoding_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("converter"); // null: names nothing

        QTest::newRow("absent") << QString() << QString();
        QTest::newRow("empty") << u""_qs << QString();
        QTest::newRow("blank") << u" "_qs << QString();
        QTest::newRow("only quotes") << u"\"''\""_qs << QString();
        QTest::newRow("US-ASCII reads as UTF-8") << u"US-ASCII"_qs << u"UTF-8"_qs;
        QTest::newRow("quoted utf-8") << u"\"UTF-8\""_qs << u"UTF-8"_qs;
        QTest::newRow("apostrophes and blanks") << u" 'utf8' "_qs << u"UTF-8"_qs;
        QTest::newRow("latin1 reads as windows-1252") << u"ISO-8859-1"_qs << u"ibm-5348_P100-1997"_qs;
        QTest::newRow("windows-1252 itself") << u"windows-1252"_qs << u"ibm-5348_P100-1997"_qs;
        QTest::newRow("gb2312 widens to gb18030") << u"gb2312"_qs << u"gb18030"_qs;
        QTest::newRow("ks_c_5601-1987 is windows-949") << u"ks_c_5601-1987"_qs << u"windows-949-2000"_qs;
        QTest::newRow("plain euc-kr stays strict") << u"euc-kr"_qs << u"ibm-970_P110_P110-2006_U2"_qs;
        QTest::newRow("sjis") << u"x-sjis"_qs << u"ibm-943_P15A-2003"_qs;
        QTest::newRow("koi8-r from the registry") << u"KOI8-R"_qs << u"ibm-878_P100-1996"_qs;
        QTest::newRow("unknown") << u"x-made-up"_qs << QString();
        QTest::newRow("inner blank") << u"utf 8"_qs << QString();
        QTest::newRow("control byte") << u"utf-8\u0001"_qs << QString();
        QTest::newRow("non-ASCII") << u"utf-8\u00e9"_qs << QString();
    }
    // A null expected converter means the lookup must return nullopt; otherwise the name must
    // match exactly, so a present but empty result would fail the "absent" row.
    void encoding()
    {
        QFETCH(QString, label);
        QFETCH(QString, converter);
        const std::optional<QString> found = Charset::encoding(label);
        QCOMPARE(found.has_value(), !converter.isNull());
        if (found)
            QCOMPARE(*found, converter);
    }

    // Decoding rules: a known label picks its converter, no label or an unknown one falls back,
    // and bytes that are invalid under the label are read as UTF-8. US-ASCII labels accept UTF-8
    // bytes, latin1 labels get the windows-1252 quote characters, and empty input gives an empty
    // string whatever the label.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");

        // The same bytes appear with and without a label, so the labelled and unlabelled paths
        // must agree on the text.
        const QByteArray gruesse = "Gr" + bytes({0xFC, 0xDF, 0x65});
        QTest::newRow("latin1 label") << gruesse << u"iso-8859-1"_qs << u"Grüße"_qs;
        QTest::newRow("latin1 without label falls back to windows-1252") << gruesse << QString() << u"Grüße"_qs;
        QTest::newRow("windows-1252 quotes") << bytes({0x93, 'H', 'i', 0x94}) << u"windows-1252"_qs << u"“Hi”"_qs;
        QTest::newRow("iso-8859-1 label gets windows-1252 quotes") << bytes({0x93, 'H', 'i', 0x94}) << u"latin1"_qs << u"“Hi”"_qs;
        QTest::newRow("unknown label") << QByteArray("plain") << u"x-made-up"_qs << u"plain"_qs;
        QTest::newRow("quoted label") << QByteArray("caf\xc3\xa9") << u"\"UTF-8\""_qs << u"café"_qs;
        QTest::newRow("us-ascii label holding UTF-8") << QByteArray("caf\xc3\xa9") << u"us-ascii"_qs << u"café"_qs;
        QTest::newRow("empty") << QByteArray() << u"koi8-r"_qs << u""_qs;
        QTest::newRow("empty, no label") << QByteArray() << QString() << u""_qs;
        QTest::newRow("koi8-r") << bytes({0xF0, 0xD2, 0xC9, 0xD7, 0xC5, 0xD4}) << u"koi8-r"_qs << u"Привет"_qs;
        QTest::newRow("gb2312 label, gb18030 bytes") << bytes({0xC4, 0xE3, 0xBA, 0xC3}) << u"GB2312"_qs << u"你好"_qs;
        QTest::newRow("shift_jis") << bytes({0x82, 0xA0}) << u"shift_jis"_qs << u"あ"_qs;
        // 0xB2 0x52 is in Microsoft's extension of KS X 1001 (U+AC02), which strict EUC-KR rejects.
        QTest::newRow("ks_c_5601-1987 extension byte pair") << bytes({0xB0, 0xA1, 0x81, 0x41}) << u"ks_c_5601-1987"_qs << u"가갂"_qs;
        QTest::newRow("utf-16 with BOM") << bytes({0xFF, 0xFE, 'h', 0, 'i', 0}) << u"utf-16"_qs << u"hi"_qs;
        QTest::newRow("invalid under label falls back to UTF-8") << QByteArray("\xe2\x82\xac") << u"iso-2022-jp"_qs << u"€"_qs;
        QTest::newRow("iso-2022-jp") << QByteArray("\x1b$B$\"\x1b(B") << u"ISO-2022-JP"_qs << u"あ"_qs;
        // Without a label, two trailing bytes that begin an unfinished UTF-8 sequence come out as
        // two single-byte characters rather than a replacement character.
        QTest::newRow("truncated UTF-8 at the end")
            << QByteArray("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\xe2\x82") << QString()
            << u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzâ‚"_qs;

        // 99 'a' plus one 0xE9 at index 50 makes 100 bytes with one invalid byte; the UTF-8
        // reading is kept and the stray becomes U+FFFD, giving 50 'a', U+FFFD, 49 'a'.
        QByteArray oneStray(99, 'a');
        oneStray.insert(50, char(0xE9));
        QTest::newRow("1 bad in 100 stays repaired") << oneStray << QString() << (QString(50, u'a') + u'\ufffd' + QString(49, u'a'));
        // Inserting at 30 and then at 70 of the grown array gives 100 bytes with two invalid
        // bytes; here the whole input is read as windows-1252, giving 30 'a', é, 39 'a', é, 29
        // 'a'.
        QByteArray twoStrays(98, 'a');
        twoStrays.insert(30, char(0xE9));
        twoStrays.insert(70, char(0xE9));
        QTest::newRow("2 bad in 100 read as windows-1252")
            << twoStrays << QString() << (QString(30, u'a') + u'é' + QString(39, u'a') + u'é' + QString(29, u'a'));
    }
    // Compares Charset::decode for one row; the label column may be null to exercise the
    // unlabelled path.
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QCOMPARE(Charset::decode(bytes, label), text);
    }

    // Converters are reused per thread; a stateful one must not carry a shift from one text to the next.
    void statefulConverterStartsFresh()
    {
        // A complete shifted sequence decodes first; the next call gets the same two trailing
        // bytes without the escape and must return them as plain ASCII, which holds only if the
        // shift state from the first call did not carry over.
        QCOMPARE(Charset::decode(QByteArray("\x1b$B$\""), u"iso-2022-jp"_qs), u"あ"_qs);
        QCOMPARE(Charset::decode(QByteArray("$\""), u"iso-2022-jp"_qs), u"$\""_qs);
        // Input cut off right after the shift escape still returns some text, and plain ASCII
        // decoded just after it is unaffected.
        QCOMPARE(Charset::decode(QByteArray("\x1b$B$"), u"iso-2022-jp"_qs).isEmpty(), false);
        QCOMPARE(Charset::decode(QByteArray("ab"), u"iso-2022-jp"_qs), u"ab"_qs);
    }

    // Transfer decoding trims the encoding name and ignores its case. A null name or 7bit returns
    // the input unchanged, the uuencode names look for a begin line first, and quoted-printable
    // here leaves underscores alone.
    void transferDecode_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("output");

        QTest::newRow("absent") << QByteArray("SGVsbG8=") << QString() << QByteArray("SGVsbG8=");
        QTest::newRow("7bit") << QByteArray("a=41") << u"7bit"_qs << QByteArray("a=41");
        QTest::newRow("base64, any case, blanks") << QByteArray("SGVsbG8=") << u" Base64\t"_qs << QByteArray("Hello");
        QTest::newRow("x-uuencode") << QByteArray("begin 644 a.txt\n#86)C\n`\nend\n") << u"x-uuencode"_qs
                                    << QByteArray("abc");
        QTest::newRow("x-uue, CR LF lines, text before begin")
            << QByteArray("note\r\nbegin 600 a.txt\r\n#86)C\r\n`\r\nend\r\n") << u"X-UUE"_qs << QByteArray("abc");
        QTest::newRow("uuencode, no end line") << QByteArray("begin 644 a\n&86)C9&5F\n") << u"uuencode"_qs
                                               << QByteArray("abcdef");
        QTest::newRow("uuencode, line shorter than its length")
            << QByteArray("begin 644 a\n&86)C\n`\nend\n") << u"x-uuencode"_qs << QByteArray("abc");
        // Without a begin line, uuencoded data is returned exactly as given instead of being
        // decoded.
        QTest::newRow("uuencode without a begin line unchanged") << QByteArray("#86)C\n`\nend\n") << u"x-uuencode"_qs
                                                                 << QByteArray("#86)C\n`\nend\n");
        QTest::newRow("quoted-printable keeps underscores") << QByteArray("a_=41") << u"Quoted-Printable"_qs << QByteArray("a_A");
    }
    void transferDecode()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, encoding);
        QFETCH(QByteArray, output);
        QCOMPARE(TransferEncoding::decode(input, encoding), output);
    }

    // Direct uudecode rows: the length character of each line sets how many bytes it yields, and
    // lines may end in LF, CR LF or a lone CR. Blank lines are skipped, and a missing end line
    // still returns what was read.
    void uudecode_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");

        QByteArray hundred;
        for (int i = 0; i < 100; ++i)
            hundred.append(char(i));
        // Three data lines that together encode the bytes 0 to 99 built in hundred above; the two
        // full lines and the short last one check the per-line length.
        const QByteArray lines = "begin 644 r.bin\n"
                                 "M``$\"`P0%!@<(\"0H+#`T.#Q`1$A,4%187&!D:&QP='A\\@(2(C)\"4F)R@I*BLL\n"
                                 "M+2XO,#$R,S0U-C<X.3H[/#T^/T!!0D-$149'2$E*2TQ-3D]045)35%565UA9\n"
                                 "*6EM<75Y?8&%B8P``\n"
                                 "`\nend\n";
        QTest::newRow("full lines and a short last line, LF") << lines << hundred;
        QTest::newRow("full lines and a short last line, CR LF") << QByteArray(lines).replace("\n", "\r\n") << hundred;
        QTest::newRow("full lines and a short last line, CR") << QByteArray(lines).replace("\n", "\r") << hundred;
        // Inserting a CR before "M+2" adds a lone CR ahead of the second data line, so one input
        // mixes LF and CR breaks after text that comes before the begin line.
        QTest::newRow("text before the begin line, CR and LF mixed")
            << "note\rmore\n" + QByteArray(lines).replace("M+2", "\rM+2") << hundred;
        QTest::newRow("length under a whole group") << QByteArray("begin 644 a\n!86)C\n`\nend\n") << QByteArray("a");
        // Transports strip trailing blanks, and a blank encodes zero bits.
        QTest::newRow("last group cut to two characters reads the rest as zero")
            << QByteArray("begin 644 a\n#80\n`\nend\n") << bytes({'a', 0, 0});
        // A group cut to three characters still yields its bytes, with the missing fourth read as
        // zero bits as the comment above explains.
        QTest::newRow("last group cut to three characters") << QByteArray("begin 644 a\n#86)\n") << QByteArray("ab@");
        QTest::newRow("one character left over holds no byte") << QByteArray("begin 644 a\n&86)C9\n`\nend\n") << QByteArray("abc");
        QTest::newRow("blank lines between data lines")
            << QByteArray("begin 644 a\n\n#86)C\n\r\n#86)C\nend\n") << QByteArray("abcabc");
        // "x begin" in the middle of a line is not a begin line, so decoding starts at the later
        // one.
        QTest::newRow("begin counts only at the start of a line")
            << QByteArray("x begin 644 b\nbegin 644 a\n#86)C\n") << QByteArray("abc");
        QTest::newRow("begin line alone") << QByteArray("begin 644 a") << QByteArray();
    }
    void uudecode()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        QCOMPARE(TransferEncoding::uudecode(input), output);
    }

    // Base64 decoding is lenient: blanks, line breaks and foreign bytes are skipped without
    // shifting later groups, decoding stops at the first pad, a missing pad is tolerated, and one
    // leftover character yields nothing. A '-' or '_' alone on a line is ignored, and inside a run
    // these characters are skipped when '+' or '/' occurs in it.
    void base64_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("output");

        QTest::newRow("line break and blank") << QByteArray("SGVs bG8=\r\n") << QByteArray("Hello");
        QTest::newRow("missing pad") << QByteArray("SGVsbG8") << QByteArray("Hello");
        QTest::newRow("data after the first pad is dropped") << QByteArray("SGVsbG8=SGVsbG8=") << QByteArray("Hello");
        QTest::newRow("URL-safe alphabet") << QByteArray("-_8") << bytes({0xFB, 0xFF});
        QTest::newRow("standard alphabet") << QByteArray("+/8=") << bytes({0xFB, 0xFF});
        QTest::newRow("stray - line ignored") << QByteArray("QUJD\n-\nREVG\n") << QByteArray("ABCDEF");
        QTest::newRow("stray _ line ignored") << QByteArray("QUJD\r\n_\r\nREVG") << QByteArray("ABCDEF");
        QTest::newRow("- inside a run ignored when + or / occurs") << QByteArray("QUJD-_REVGPz8/") << QByteArray("ABCDEF???");
        QTest::newRow("URL-safe run without + or /") << QByteArray("Pz8_Pz8_") << QByteArray("??????");
        QTest::newRow("stray inside a group, later groups stay aligned") << QByteArray("QU*JDREVGQUJD") << QByteArray("ABCDEFABC");
        QTest::newRow("pad inside a group of four ends the data") << QByteArray("QUJDRE=GQUJD") << QByteArray("ABCD");
        QTest::newRow("lone last character dropped") << QByteArray("SGVsbG8hA") << QByteArray("Hello!");
        // The explicit length 12 keeps the embedded zero byte and the bytes after it, which the
        // char-pointer constructor alone would stop before.
        QTest::newRow("foreign characters skipped") << QByteArray("S*G.V\x80s\x00" "bG8h", 12) << QByteArray("Hello!");
        QTest::newRow("one whole group, nothing after") << QByteArray("QUJD") << QByteArray("ABC");
        QTest::newRow("whole groups across a CR LF") << QByteArray("QUJDREVG\r\nR0hJ") << QByteArray("ABCDEFGHI");
        QTest::newRow("two whole groups and one more") << QByteArray("QUJDREVGR0hJ") << QByteArray("ABCDEFGHI");
        QTest::newRow("stray in the second of two groups") << QByteArray("QUJDRE*VGSElK") << QByteArray("ABCDEFHIJ");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("only a pad") << QByteArray("=") << QByteArray();
        QTest::newRow("single character") << QByteArray("Q") << QByteArray();
    }
    void base64()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, output);
        QCOMPARE(TransferEncoding::base64(input), output);
    }

    // The flag selects Q-word decoding, where '_' is a space, over body decoding, where it stays;
    // an escaped =5F stays an underscore either way. An '=' followed by optional blanks or tabs
    // and then a line break or the end of the data is a soft break, and malformed escapes are kept
    // as text.
    void quotedPrintable_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("underscoreIsSpace");
        QTest::addColumn<QByteArray>("output");

        QTest::newRow("escapes and soft break") << QByteArray("=C3=A9t=C3=A9 soft=\r\nbreak") << false << QByteArray("\xc3\xa9t\xc3\xa9 softbreak");
        QTest::newRow("soft break LF") << QByteArray("a=\nb") << false << QByteArray("ab");
        QTest::newRow("soft break lone CR") << QByteArray("a=\rb") << false << QByteArray("ab");
        QTest::newRow("blanks after = then CR LF") << QByteArray("a=   \r\nb") << false << QByteArray("ab");
        QTest::newRow("tab after = then LF") << QByteArray("a=\t\nb") << false << QByteArray("ab");
        QTest::newRow("= tab b unchanged") << QByteArray("a=\tb") << false << QByteArray("a=\tb");
        QTest::newRow("= and blanks ending the data: a soft break") << QByteArray("a=  ") << false << QByteArray("a");
        QTest::newRow("broken escape at the end") << QByteArray("=41=4") << false << QByteArray("A=4");
        QTest::newRow("= ending the data: a soft break") << QByteArray("a=") << false << QByteArray("a");
        QTest::newRow("non-hex escape") << QByteArray("=G1=3d") << false << QByteArray("=G1=");
        QTest::newRow("lower-case hex") << QByteArray("=c3=a9") << false << QByteArray("\xc3\xa9");
        QTest::newRow("hard line breaks stay") << QByteArray("a\r\nb\nc") << false << QByteArray("a\r\nb\nc");
        QTest::newRow("Q word underscores") << QByteArray("Caf=E9_au_lait") << true << QByteArray("Caf\xe9 au lait");
        QTest::newRow("underscores kept in bodies") << QByteArray("Caf=E9_au_lait") << false << QByteArray("Caf\xe9_au_lait");
        QTest::newRow("escaped underscore stays") << QByteArray("a=5Fb") << true << QByteArray("a_b");
    }
    void quotedPrintable()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, underscoreIsSpace);
        QFETCH(QByteArray, output);
        QCOMPARE(TransferEncoding::quotedPrintable(input, underscoreIsSpace), output);
    }

    // Encoding writes UTF-8 and escapes '=', a lone CR, DEL, non-ASCII bytes, and a blank or tab
    // that comes before a line break or at the end. It writes line breaks as CR LF and soft-breaks
    // after 75 characters without splitting an escape: 100 'x' gives 75, then "=\r\n", then 25.
    void encodeQuotedPrintable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");

        QTest::newRow("blank before LF escaped") << u"a b \nc"_qs << QByteArray("a b=20\r\nc");
        QTest::newRow("tab at the end escaped") << u"a\t"_qs << QByteArray("a=09");
        QTest::newRow("blank before CR LF escaped") << u"a \r\nb"_qs << QByteArray("a=20\r\nb");
        QTest::newRow("100 x") << QString(100, u'x') << (QByteArray(75, 'x') + "=\r\n" + QByteArray(25, 'x'));
        QTest::newRow("75 x fit") << QString(75, u'x') << QByteArray(75, 'x');
        QTest::newRow("escape never split") << (QString(74, u'x') + u'é') << (QByteArray(74, 'x') + "=\r\n=C3=A9");
        QTest::newRow("e acute") << u"é"_qs << QByteArray("=C3=A9");
        QTest::newRow("equals sign") << u"1=2"_qs << QByteArray("1=3D2");
        QTest::newRow("lone CR and DEL escaped") << u"a\rb\u007f"_qs << QByteArray("a=0Db=7F");
        QTest::newRow("empty") << u""_qs << QByteArray();
    }
    // Besides the exact bytes, decoding the output must give back the text's UTF-8. Both sides
    // have CR LF turned into LF before comparing, because the encoder writes a bare LF in the
    // input as CR LF.
    void encodeQuotedPrintable()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoded);
        const QByteArray out = TransferEncoding::encodeQuotedPrintable(text);
        QCOMPARE(out, encoded);
        QByteArray lf = text.toUtf8();
        lf.replace("\r\n", "\n");
        QByteArray decoded = TransferEncoding::quotedPrintable(out);
        decoded.replace("\r\n", "\n");
        QCOMPARE(decoded, lf);
    }

    // Flowed unwrapping joins a line that ends in a space with the next line, and with delsp that
    // space is dropped too. Output line breaks are LF, and a closing LF is added unless the last
    // line is flowed, so empty input gives "\n". A "-- " separator that follows a line without a
    // trailing space stays on its own line.
    void unwrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("delsp");
        QTest::addColumn<QString>("unwrapped");

        QTest::newRow("flowed") << u"one \r\ntwo\r\n"_qs << false << u"one two\n\n"_qs;
        QTest::newRow("delsp") << u"one \r\ntwo\r\n"_qs << true << u"onetwo\n\n"_qs;
        QTest::newRow("signature separator") << u"text \n-- \nme"_qs << false << u"text -- \nme\n"_qs;
        QTest::newRow("separator stays on its own line") << u"text\n-- \nme"_qs << true << u"text\n-- \nme\n"_qs;
        QTest::newRow("flowed last line has no LF") << u"a \nb "_qs << false << u"a b "_qs;
        QTest::newRow("space-stuffed and quoted lines untouched") << u"> a \n> b\n From"_qs << false << u"> a > b\n From\n"_qs;
        QTest::newRow("empty") << u""_qs << false << u"\n"_qs;
    }
    void unwrap()
    {
        QFETCH(QString, text);
        QFETCH(bool, delsp);
        QFETCH(QString, unwrapped);
        QCOMPARE(Flowed::unwrap(text, delsp), unwrapped);
    }
};

// QTEST_GUILESS_MAIN builds the runner on QCoreApplication, since none of these checks needs a
// GUI.
QTEST_GUILESS_MAIN(CharsetTest)
#include "tst_Charset.moc"
