/*
 * Checks the text helpers against fixed inputs through QtTest. It covers grapheme counts and
 * prefixes, Unicode white space and lowercasing, ICU-syntax regular expressions with UTF-16
 * positions, identifiers, and second-based timestamps. graphemeCount is data-driven: QtTest first
 * calls graphemeCount_data to build named rows, then runs graphemeCount once per row, fetching
 * each column by its name.
 */
#include "Graphemes.h"
#include "Regex.h"
#include "Timestamp.h"
#include "UnicodeText.h"
#include "Uuid.h"

#include <QTest>

class TextKernelTest : public QObject
{
    Q_OBJECT

private slots:
    void graphemeCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("ascii") << u"hello"_qs << 5;
        // CR followed by LF joins into one cluster, so "a\r\nb" counts three, while LF followed by
        // CR stays two clusters and counts four.
        QTest::newRow("CR LF is one") << u"a\r\nb"_qs << 3;
        QTest::newRow("lone CR and LF") << u"a\n\rb"_qs << 4;
        QTest::newRow("combining accent") << u"e\u0301t\u00e9"_qs << 3;
        QTest::newRow("surrogate pair") << QString::fromUtf8("a😀b") << 3;
        // The three people joined by zero width joiners count as one cluster, and x adds the
        // second.
        QTest::newRow("family emoji") << QString::fromUtf8("👨‍👩‍👧x") << 2;
        // A pair of regional indicator symbols counts as a single flag.
        QTest::newRow("flag") << QString::fromUtf8("🇩🇪") << 1;
    }
    void graphemeCount()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QCOMPARE(Graphemes::count(text), characters);
        // Boundaries include both ends, so n clusters give n+1 offsets; the empty row still has
        // its single offset 0.
        QCOMPARE(Graphemes::boundaries(text).size(), characters + 1);
    }

    void graphemePrefixNeverSplits()
    {
        // The count is in clusters, not UTF-16 units: two emoji take four units here.
        QCOMPARE(Graphemes::prefix(QString::fromUtf8("😀😀😀"), 2), QString::fromUtf8("😀😀"));
        QCOMPARE(Graphemes::prefix(u"a\r\nb"_qs, 2), u"a\r\n"_qs);
        // A count past the end gives the whole text, and a negative count gives an empty string.
        QCOMPARE(Graphemes::prefix(u"ab"_qs, 9), u"ab"_qs);
        QCOMPARE(Graphemes::prefix(u"ab"_qs, -1), QString());
    }

    void whiteSpaceSets()
    {
        QVERIFY(UnicodeText::isHorizontalSpace(u'\t'));
        QVERIFY(UnicodeText::isHorizontalSpace(0x00A0));
        QVERIFY(UnicodeText::isHorizontalSpace(0x3000));
        QVERIFY(!UnicodeText::isHorizontalSpace(u'\n'));
        QVERIFY(UnicodeText::isSpaceOrLineBreak(0x2028));
        QVERIFY(UnicodeText::isSpaceOrLineBreak(0x85));
        QVERIFY(!UnicodeText::isSpaceOrLineBreak(0x200B)); // zero width space is no separator
        QCOMPARE(UnicodeText::trimmed(u"\u00a0 \r\nx y\u2029"_qs), u"x y"_qs);
        // Only horizontal space is stripped, and only at the very ends, so the trailing line break
        // keeps the space before it.
        QCOMPARE(UnicodeText::trimmedSpaces(u"\t x \n"_qs), u"x \n"_qs);
    }

    void lowercasing()
    {
        QCOMPARE(UnicodeText::lowercased(u"ABC def"_qs), u"abc def"_qs);
        QCOMPARE(UnicodeText::lowercased(u"ÄÖÜ ΣΑΣ"_qs), u"äöü σας"_qs);
        // Full mapping: dotted capital I becomes i plus a combining dot.
        QCOMPARE(UnicodeText::lowercased(u"\u0130"_qs), u"i\u0307"_qs);
        // An empty needle is reported as not contained.
        QVERIFY(!UnicodeText::containsLowered(u"abc"_qs, u""_qs));
        QVERIFY(UnicodeText::containsLowered(u"abc"_qs, u"bc"_qs));
    }

    void regexUsesIcuSyntaxAndUtf16Positions()
    {
        static const Regex word(u"(?<=\\s)\\p{L}+\\b"_qs);
        const QString text = QString::fromUtf8("😀 héllo wörld");
        const QList<Regex::Match> matches = word.matchAll(text);
        QCOMPARE(matches.size(), 2);
        // The emoji and the space put the first word at offset 3, not 2.
        QCOMPARE(matches[0].start(), 3); // the emoji is two UTF-16 units
        QCOMPARE(matches[0].captured(), u"héllo"_qs);
        QCOMPARE(matches[1].captured(), u"wörld"_qs);

        static const Regex folded(u"(?i)STRASSE"_qs);
        QVERIFY(folded.contains(u"strasse"_qs));
        static const Regex digits(u"^(\\d{3})-(\\d+)?$"_qs);
        // Arabic-Indic digits satisfy \d, and the optional second group may match nothing.
        QVERIFY(digits.matchesWhole(u"١٢٣-"_qs)); // Unicode-aware \d
        const auto m = digits.match(u"123-"_qs);
        QVERIFY(m);
        QCOMPARE(m->captured(1), u"123"_qs);
        // A group that took no part in the match reports start -1.
        QCOMPARE(m->start(2), -1);
        // $2$1 swaps the two captures, so "ab" becomes "ba".
        QCOMPARE(Regex(u"(a)(b)"_qs).replaceAll(u"xaby"_qs, u"$2$1"_qs), u"xbay"_qs);
    }

    void invalidRegexNeverMatches()
    {
        const Regex broken(u"(unclosed"_qs);
        QVERIFY(!broken.isValid());
        QVERIFY(!broken.contains(u"unclosed"_qs));
        // An invalid pattern leaves the input unchanged.
        QCOMPARE(broken.replaceAll(u"x"_qs, u"y"_qs), u"x"_qs);
    }

    void uuidAndTimestamps()
    {
        const QString id = Uuid::make();
        QCOMPARE(id.size(), 36);
        QCOMPARE(id, id.toUpper());
        QVERIFY(id != Uuid::make());
        // Timestamps are seconds held in a double: 1.5 gives 1500 ms.
        QCOMPARE(Timestamp::toDateTime(1.5).toMSecsSinceEpoch(), 1500);
        QCOMPARE(Timestamp::fromDateTime(QDateTime::fromSecsSinceEpoch(86400, Qt::UTC)), 86400.0);
        QVERIFY(!Timestamp::toDateTime(qQNaN()).isValid());
    }
};

QTEST_GUILESS_MAIN(TextKernelTest)
#include "tst_TextKernel.moc"
