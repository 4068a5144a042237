/*
 * Unit tests for the mail text codecs: decoding and encoding of RFC 2047 words through MIMEWords,
 * and date reading and RFC 2822 writing through MailDate. Most tests are data-driven, with each
 * _data slot filling named columns that the slot of the same name fetches row by row. The word
 * tests fix how adjacent encoded words join, when blanks between them are dropped, when a
 * malformed word stays literal, and how long text splits into words of bounded length. The date
 * tests cover fixed inputs, 3000 seeded random dates checked against the pattern reader, parsing
 * from four threads at once, and writing under three TZ settings, each set and restored around the
 * call.
 */
#include "Graphemes.h"
#include "MIMEWords.h"
#include "MailDate.h"

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

// The tests call MailDate, MIMEWords and Graphemes directly and read no files.
class MailTextTest : public QObject
{
    Q_OBJECT

private slots:
    void decodeWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");

        // Adjacent encoded words are decoded and joined with nothing between them, so the blank
        // that separated them disappears.
        QTest::newRow("adjacent words join") << u"=?UTF-8?B?5L2g5aW9?= =?UTF-8?Q?caf=C3=A9?="_qs << u"你好café"_qs;
        QTest::newRow("folding between words dropped") << u"=?UTF-8?Q?a?=\r\n\t=?UTF-8?Q?b?="_qs << u"ab"_qs;
        QTest::newRow("latin1 Q word") << u"=?iso-8859-1?Q?Caf=E9_au_lait?="_qs << u"Café au lait"_qs;
        // Blanks beside plain text are kept as written. Only whitespace between two decoded words
        // is dropped.
        QTest::newRow("text around keeps its blanks") << u"Re: =?UTF-8?Q?Caf=C3=A9?= menu"_qs << u"Re: Café menu"_qs;
        QTest::newRow("non-blank gap kept whole") << u"=?UTF-8?Q?a?= x =?UTF-8?Q?b?="_qs << u"a x b"_qs;
        QTest::newRow("lower-case encoding letter") << u"=?utf-8?b?w6k=?="_qs << u"é"_qs;
        QTest::newRow("language suffix ignored") << u"=?UTF-8*en?Q?caf=C3=A9?="_qs << u"café"_qs;
        // A word with an unknown encoding stays literal and is not joined to its neighbours. As
        // the expected text shows, the blank before the rejected word is dropped while the one
        // after it is kept.
        QTest::newRow("unknown encoding unchanged") << u"=?UTF-8?X?abc?="_qs << u"=?UTF-8?X?abc?="_qs;
        QTest::newRow("unknown encoding breaks joining") << u"=?UTF-8?Q?a?= =?UTF-8?X?b?= =?UTF-8?Q?c?="_qs << u"a=?UTF-8?X?b?= c"_qs;
        QTest::newRow("lone =? unchanged") << u"50% =? off"_qs << u"50% =? off"_qs;
        QTest::newRow("blank dropped before a malformed word") << u"=?UTF-8?Q?a?= =?bad"_qs << u"a=?bad"_qs;
        QTest::newRow("no end marker") << u"=?UTF-8?Q?abc"_qs << u"=?UTF-8?Q?abc"_qs;
        QTest::newRow("question mark inside encoded text") << u"=?UTF-8?Q?why?_not?="_qs << u"why? not"_qs;
        QTest::newRow("trailing blanks after last word kept") << u"=?UTF-8?Q?a?=  "_qs << u"a  "_qs;
        // Words of one charset are joined as bytes before decoding, so a UTF-8 sequence split
        // across two words, Q or B, decodes to one character.
        QTest::newRow("Q words splitting one character join as bytes")
            << u"=?utf-8?Q?=E2=82?= =?utf-8?Q?=AC?= rate"_qs << u"€ rate"_qs;
        QTest::newRow("B words splitting one character join as bytes") << u"=?utf-8?B?4oI=?=\r\n =?UTF-8?B?rA==?="_qs
                                                                       << u"€"_qs;
        QTest::newRow("B and Q words of one charset join") << u"=?utf-8?B?4oI=?= =?utf-8?Q?=AC?="_qs << u"€"_qs;
        // Words in different charsets are decoded one by one, so each half of the split sequence
        // decodes on its own.
        QTest::newRow("split character across charsets stays split")
            << u"=?utf-8?Q?=E2=82?= =?iso-8859-1?Q?=AC?="_qs << u"â‚¬"_qs;
        // Plain text between two words stops the byte joining, so each word's partial UTF-8
        // sequence decodes on its own.
        QTest::newRow("text between words stops the joining") << u"=?utf-8?Q?=E2=82?= x =?utf-8?Q?=AC?="_qs
                                                               << u"â‚ x ¬"_qs;
        // A malformed payload keeps the whole word literal instead of decoding part of it. These
        // rows cover a character outside the base64 alphabet, a length base64 cannot have, padding
        // mid-text, a short Q escape and a blank inside a Q word.
        QTest::newRow("base64 with a foreign character stays") << u"=?utf-8?B?w6*k=?="_qs << u"=?utf-8?B?w6*k=?="_qs;
        QTest::newRow("base64 of impossible length stays") << u"=?utf-8?B?w6kAB?="_qs << u"=?utf-8?B?w6kAB?="_qs;
        QTest::newRow("pad inside base64 stays") << u"=?utf-8?B?w6=k?="_qs << u"=?utf-8?B?w6=k?="_qs;
        QTest::newRow("Q escape without two hex digits stays") << u"=?utf-8?Q?caf=E?="_qs << u"=?utf-8?Q?caf=E?="_qs;
        QTest::newRow("Q word with a blank stays") << u"=?utf-8?Q?a b?="_qs << u"=?utf-8?Q?a b?="_qs;
        QTest::newRow("invalid word between valid ones keeps both sides apart")
            << u"=?utf-8?Q?a?= =?utf-8?Q?=G?= =?utf-8?Q?b?="_qs << u"a=?utf-8?Q?=G?= b"_qs;
        // An unrecognised or empty charset label does not stop decoding. Here the bytes read as
        // UTF-8, as the expected text shows.
        QTest::newRow("unknown charset still decodes") << u"=?x-unknown?Q?caf=C3=A9?="_qs << u"café"_qs;
        QTest::newRow("empty charset") << u"=??Q?a?="_qs << u"a"_qs;
        QTest::newRow("plain text") << u"Plain subject"_qs << u"Plain subject"_qs;
        QTest::newRow("empty") << u""_qs << u""_qs;
        // Text made only of =? starts with no end marker comes back unchanged.
        QTest::newRow("many unterminated words") << u"=?a?b=?a?b=?a?b"_qs << u"=?a?b=?a?b=?a?b"_qs;
        // RFC 2047 section 8.
        QTest::newRow("RFC 2047 8: From") << u"=?US-ASCII?Q?Keith_Moore?= <moore@cs.utk.edu>"_qs << u"Keith Moore <moore@cs.utk.edu>"_qs;
        QTest::newRow("RFC 2047 8: To") << u"=?ISO-8859-1?Q?Keld_J=F8rn_Simonsen?= <keld@dkuug.dk>"_qs << u"Keld Jørn Simonsen <keld@dkuug.dk>"_qs;
        QTest::newRow("RFC 2047 8: CC") << u"=?ISO-8859-1?Q?Andr=E9?= Pirard <PIRARD@vm1.ulg.ac.be>"_qs << u"André Pirard <PIRARD@vm1.ulg.ac.be>"_qs;
        QTest::newRow("RFC 2047 8: Olle") << u"=?ISO-8859-1?Q?Olle_J=E4rlefors?= <ojarnef@admin.kth.se>"_qs << u"Olle Järlefors <ojarnef@admin.kth.se>"_qs;
        QTest::newRow("RFC 2047 8: Patrik") << u"Patrik =?ISO-8859-1?Q?F=E4ltstr=F6m?= <paf@nada.kth.se>"_qs << u"Patrik Fältström <paf@nada.kth.se>"_qs;
        QTest::newRow("RFC 2047 8: Subject")
            << u"=?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?=\r\n    =?ISO-8859-2?B?dSB1bmRlcnN0YW5kIHRoZSBleGFtcGxlLg==?="_qs
            << u"If you can read this you understand the example."_qs;
        QTest::newRow("RFC 2047 8: Hebrew") << u"=?ISO-8859-8?b?7eXs+SDv4SDp7Oj08A==?="_qs << u"םולש ןב ילטפנ"_qs;
        QTest::newRow("RFC 2047 8: comment") << u"(=?ISO-8859-1?Q?a?=)"_qs << u"(a)"_qs;
        QTest::newRow("RFC 2047 8: word then text") << u"(=?ISO-8859-1?Q?a?= b)"_qs << u"(a b)"_qs;
        QTest::newRow("RFC 2047 8: two words") << u"(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)"_qs << u"(ab)"_qs;
        // Any amount of whitespace between two words, folded or not, is dropped.
        QTest::newRow("RFC 2047 8: two blanks") << u"(=?ISO-8859-1?Q?a?=  =?ISO-8859-1?Q?b?=)"_qs << u"(ab)"_qs;
        QTest::newRow("RFC 2047 8: folded") << u"(=?ISO-8859-1?Q?a?=\r\n    =?ISO-8859-1?Q?b?=)"_qs << u"(ab)"_qs;
        QTest::newRow("RFC 2047 8: encoded blank") << u"(=?ISO-8859-1?Q?a_b?=)"_qs << u"(a b)"_qs;
        // An underscore in a Q word is a real blank and survives even across a change of charset.
        QTest::newRow("RFC 2047 8: blank across words") << u"(=?ISO-8859-1?Q?a?= =?ISO-8859-2?Q?_b?=)"_qs << u"(a b)"_qs;
    }
    void decodeWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(MIMEWords::decode(text), decoded);
    }

    void encodeIfNeeded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("phrase");
        QTest::addColumn<QString>("encoded");

        QTest::newRow("plain") << u"Plain subject"_qs << false << u"Plain subject"_qs;
        // Non-ASCII text becomes a single UTF-8 B word.
        QTest::newRow("non-ASCII") << u"Café"_qs << false << u"=?UTF-8?B?Q2Fmw6k=?="_qs;
        // Encoding takes priority over quoting: the whole phrase, comma included, goes into the
        // encoded word.
        QTest::newRow("non-ASCII phrase is encoded, not quoted") << u"Café, Bar"_qs << true << u"=?UTF-8?B?Q2Fmw6ksIEJhcg==?="_qs;
        // A tab or CR LF also forces encoding, so these characters never reach the header raw.
        QTest::newRow("tab") << u"a\tb"_qs << false << u"=?UTF-8?B?YQli?="_qs;
        QTest::newRow("CR LF cannot inject a header") << u"x\r\nBcc: a@b"_qs << false << u"=?UTF-8?B?eA0KQmNjOiBhQGI=?="_qs;
        // A phrase that holds specials is quoted instead, while the same text with the phrase flag
        // off passes unchanged.
        QTest::newRow("phrase with comma") << u"Sales, North"_qs << true << u"\"Sales, North\""_qs;
        // Inside the quotes, each double quote and backslash gains a backslash, so the four
        // characters "B\" become \"B\\\".
        QTest::newRow("phrase with quote and backslash") << u"Bob \"B\\\" Smith"_qs << true << u"\"Bob \\\"B\\\\\\\" Smith\""_qs;
        QTest::newRow("phrase without specials") << u"Bob Smith"_qs << true << u"Bob Smith"_qs;
        QTest::newRow("not a phrase") << u"Sales, North"_qs << false << u"Sales, North"_qs;
        QTest::newRow("empty") << u""_qs << true << u""_qs;
    }
    void encodeIfNeeded()
    {
        QFETCH(QString, text);
        QFETCH(bool, phrase);
        QFETCH(QString, encoded);
        QCOMPARE(MIMEWords::encodeIfNeeded(text, phrase), encoded);
    }

    void encodeLongTextRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QString mixed;
        // Cycles through 2-, 3- and 1-byte UTF-8 characters, so word boundaries fall at varied
        // byte offsets. The 200 characters are 67 é, 67 中 and 66 x, which is 401 bytes.
        for (int i = 0; i < 200; ++i)
            mixed += (i % 3 == 0) ? u"é"_qs : (i % 3 == 1) ? u"中"_qs : u"x"_qs;
        QTest::newRow("200 characters") << mixed;
        QString families;
        // Each sequence is one grapheme of several code points joined by zero-width joiners, so
        // the encoder must keep each one inside a single word.
        for (int i = 0; i < 6; ++i)
            families += QString::fromUtf8("👨‍👩‍👧‍👦");
        QTest::newRow("emoji sequences never split") << families;
        // One character of 46 UTF-8 bytes: a base plus 22 combining marks (2 bytes each).
        QTest::newRow("character longer than a word") << (u"a"_qs + QString(22, QChar(0x0301)) + u"b"_qs);
    }
    void encodeLongTextRoundTrips()
    {
        QFETCH(QString, text);
        // Long text must come out as several encoded words separated by single spaces.
        const QString encoded = MIMEWords::encodeIfNeeded(text, false);
        const QStringList words = encoded.split(u' ');
        QVERIFY(words.size() > 1);
        // Every piece must be a complete UTF-8 B word, with no plain text between words.
        const QRegularExpression wordForm(u"^=\\?UTF-8\\?B\\?[A-Za-z0-9+/=]+\\?=$"_qs);
        for (const QString &word : words) {
            QVERIFY2(wordForm.match(word).hasMatch(), qPrintable(word));
            const bool oneCharacter = Graphemes::count(MIMEWords::decode(word)) == 1;
            // 56 characters is the 12 of "=?UTF-8?B?" and "?=" plus 44 of base64, which is 33
            // bytes. Only a single-grapheme word may exceed it: the 46-byte character needs 64
            // base64 characters, 76 in all.
            QVERIFY2(word.size() <= 56 || oneCharacter, qPrintable(word));
        }
        // Decoding the encoded words must give back the original text exactly.
        QCOMPARE(MIMEWords::decode(encoded), text);
    }

    void parseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds"); // NaN: gives nothing

        const double ist = 1796539680; // 2026-12-06 06:48:00 UTC
        // NaN marks rows that must give no result. parseDate tests it with isnan, since NaN never
        // compares equal to anything.
        const double nothing = std::nan("");
        // 12:18 at +0530 is 06:48 UTC, which is the instant in ist. Many of the rows below reach
        // it through other spellings and zones.
        QTest::newRow("RFC 5322") << u"Sun, 6 Dec 2026 12:18:00 +0530"_qs << ist;
        QTest::newRow("trailing comment") << u"Sun, 6 Dec 2026 12:18:00 +0530 (IST)"_qs << ist;
        QTest::newRow("two blanks") << u"Sun,  6 Dec 2026 12:18:00 +0530"_qs << ist;
        QTest::newRow("three blanks") << u"Sun,   6 Dec 2026  12:18:00   +0530"_qs << ist;
        QTest::newRow("folded and padded") << u"\r\n Sun, 6 Dec 2026 12:18:00 +0530 \r\n"_qs << ist;
        QTest::newRow("two-digit day") << u"Sun, 06 Dec 2026 12:18:00 +0530"_qs << ist;
        QTest::newRow("no weekday") << u"6 Dec 2026 12:18:00 +0530"_qs << ist;
        QTest::newRow("no seconds") << u"Sun, 6 Dec 2026 12:18 +0530"_qs << ist;
        QTest::newRow("no weekday, no seconds") << u"6 Dec 2026 12:18 +0530"_qs << ist;
        QTest::newRow("weekday without comma") << u"Sun 6 Dec 2026 12:18:00 +0530"_qs << ist;
        QTest::newRow("two-digit year") << u"Fri, 13 Dec 96 10:00:00 +0000"_qs << 850471200.0;
        QTest::newRow("two-digit year with zone name") << u"Thu, 19 Sep 91 12:41:43 EDT"_qs << 685298503.0;
        // These two rows pin the edge of the two-digit year window, one on each side.
        QTest::newRow("two-digit year 49 is 2049") << u"Mon, 1 Feb 49 00:00:00 +0000"_qs << 2495750400.0;
        QTest::newRow("two-digit year 50 is 1950") << u"Wed, 1 Feb 50 00:00:00 +0000"_qs << -628473600.0;
        QTest::newRow("three-digit year") << u"Fri, 13 Dec 996 10:00:00 +0000"_qs << nothing;
        QTest::newRow("zone name GMT") << u"Sun, 6 Dec 2026 06:48:00 GMT"_qs << ist;
        // 22:48 at PST, eight hours behind UTC, falls on 06:48 UTC the next day, the same instant.
        QTest::newRow("zone name PST") << u"Sat, 5 Dec 2026 22:48:00 PST"_qs << ist;
        // The weekday is not checked against the date, so a wrong one still reads.
        QTest::newRow("wrong weekday still reads") << u"Mon, 6 Dec 2026 12:18:00 +0530"_qs << 1796539680.0;
        QTest::newRow("zone UT") << u"Sun, 6 Dec 2026 06:48:00 UT"_qs << 1796539680.0;
        QTest::newRow("zone -0000") << u"Sun, 6 Dec 2026 06:48:00 -0000"_qs << 1796539680.0;
        QTest::newRow("lower-case names") << u"sun, 6 dec 2026 12:18:00 +0530"_qs << 1796539680.0;
        // A day that does not exist in that year, or a second of 60, gives nothing instead of
        // rolling over.
        QTest::newRow("29 Feb of a common year") << u"Sun, 29 Feb 2026 12:18:00 +0530"_qs << nothing;
        QTest::newRow("second 60") << u"Sun, 6 Dec 2026 12:18:60 +0530"_qs << nothing;
        // Two more layouts are accepted besides RFC 5322: the IMAP INTERNALDATE form and ISO 8601
        // with a numeric zone.
        QTest::newRow("IMAP INTERNALDATE") << u"17-Jul-1996 02:44:25 -0700"_qs << 837596665.0;
        QTest::newRow("ISO 8601") << u"2026-12-06T06:48:00+0000"_qs << ist;
        QTest::newRow("empty") << u""_qs << nothing;
        QTest::newRow("absent") << QString() << nothing;
        QTest::newRow("blanks") << u"   "_qs << nothing;
        QTest::newRow("only a comment") << u"(no date)"_qs << nothing;
        QTest::newRow("yesterday") << u"yesterday"_qs << nothing;
        // Anything left after the zone other than a comment makes the whole text unreadable.
        QTest::newRow("trailing garbage") << u"Sun, 6 Dec 2026 12:18:00 +0530 xyz"_qs << nothing;
        QTest::newRow("day 32") << u"Sun, 32 Dec 2026 12:18:00 +0530"_qs << nothing;
        QTest::newRow("hour 25") << u"Sun, 6 Dec 2026 25:18:00 +0530"_qs << nothing;
        QTest::newRow("no zone") << u"Sun, 6 Dec 2026 12:18:00"_qs << nothing;
    }
    void parseDate()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        const std::optional<double> parsed = MailDate::parse(text);
        if (std::isnan(seconds)) {
            // When a value appears where none should, the failure message prints it in whole
            // seconds.
            QVERIFY2(!parsed, parsed ? qPrintable(QString::number(*parsed, 'f', 0)) : "");
        } else {
            QVERIFY(parsed);
            // The comparison is exact: whole-second inputs must give whole-second values.
            QCOMPARE(*parsed, seconds);
        }
    }

    // Generated dates from 1900 to 2200 in each common form, every one read without ICU and exactly
    // as ICU's patterns read it: leap years, month ends, weekdays and offsets across the range.
    void commonFormsAgreeWithPatterns()
    {
        const QLocale c = QLocale::c();
        const QStringList forms = {u"ddd, d MMM yyyy HH:mm:ss"_qs, u"ddd, dd MMM yyyy HH:mm"_qs, u"d MMM yyyy HH:mm:ss"_qs,
                                   u"d MMM yyyy HH:mm"_qs, u"ddd, d MMM yy HH:mm:ss"_qs};
        // Moments are drawn uniformly, in seconds, from the span between these two bounds.
        const QDateTime first(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
        const qint64 span = first.secsTo(QDateTime(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC));
        // A fixed seed draws the same 3000 samples on every run, so any failure can be repeated.
        QRandomGenerator random(20261214);
        QStringList wrong;
        for (int i = 0; i < 3000; ++i) {
            const QDateTime moment = first.addSecs(random.bounded(span));
            // bounded(2879) gives 0 to 2878, so offsets run from -1439 to +1439 minutes, one
            // minute short of 24 hours either way.
            const int offset = int(random.bounded(2 * 1440 - 1)) - 1439;
            // Forms rotate with i. The year check below uses the UTC moment, but the text shows
            // the local time, which can fall in the year before or after, so 1950 and 2049 are
            // skipped as well to keep the written year inside the window.
            const QString &form = forms[i % forms.size()];
            // Two-digit years stand for 1950 to 2049 only.
            if (form.contains(u"yy ") && (moment.date().year() < 1951 || moment.date().year() > 2048))
                continue;
            // Builds ±HHMM from minutes. For example, -330 gives 330 / 60 = 5 and 330 % 60 = 30,
            // so "-0530".
            const QString zone = (offset < 0 ? u"-"_qs : u"+"_qs)
                                 + u"%1%2"_qs.arg(std::abs(offset) / 60, 2, 10, QChar(u'0')).arg(std::abs(offset) % 60, 2, 10, QChar(u'0'));
            // The written wall time is the moment shifted by the offset, so text and zone together
            // name the moment itself. The C locale keeps day and month names in English.
            const QString text = c.toString(moment.addSecs(offset * 60), form) + u' ' + zone;
            const std::optional<double> quick = MailDate::readCommonForm(text);
            const std::optional<double> patterns = MailDate::readWithPatterns(text);
            // A sample fails when either reader refuses it or the two differ at all. The readers
            // are compared with each other, not with the generated moment.
            if (!quick || !patterns || *quick != *patterns)
                wrong << u"%1: %2 / %3"_qs.arg(text, quick ? QString::number(*quick, 'f', 0) : u"-"_qs,
                                               patterns ? QString::number(*patterns, 'f', 0) : u"-"_qs);
        }
        // Only the first 20 failures are printed.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(u'\n')));
    }

    // Each thread parses with formatters of its own; shared ones would corrupt each other's calendars.
    void parseFromManyThreads()
    {
        const QStringList dates = {u"Sun, 6 Dec 2026 12:18:00 +0530"_qs, u"17-Jul-1996 02:44:25 -0700"_qs,
                                   u"Thu, 19 Sep 91 12:41:43 EDT"_qs, u"6 Dec 2026 12:18 +0530"_qs};
        // Expected values come from a single-threaded run first. -1 stands for no result, so a
        // date that fails in both places still matches.
        QList<double> expected;
        for (const QString &date : dates)
            expected << MailDate::parse(date).value_or(-1);
        // Atomic because all four threads may increment it at once.
        std::atomic<int> wrong = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // The lists and the counter are captured by reference, which holds because every
            // thread is joined before the slot returns. t is copied, so each thread keeps its own
            // start.
            threads.emplace_back([&, t] {
                for (int i = 0; i < 500; ++i) {
                    // Offsetting by t makes the four threads parse different strings at the same
                    // step.
                    const qsizetype k = (i + t) % dates.size();
                    if (MailDate::parse(dates[k]).value_or(-1) != expected[k])
                        ++wrong;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        // Read only after every join, so all increments are counted.
        QCOMPARE(wrong.load(), 0);
    }

    void rfc2822RoundTrips_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("India") << QByteArray("Asia/Kolkata");
        QTest::newRow("New York") << QByteArray("America/New_York");
        QTest::newRow("UTC") << QByteArray("UTC");
    }
    void rfc2822RoundTrips()
    {
        QFETCH(QByteArray, zone);
        // TZ applies to the whole process, so its old value is saved. isNull tells an unset
        // variable apart from an empty one.
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", zone);
        // tzset makes the C library read TZ again, so local-time conversions made after it use the
        // new zone.
        tzset();
        const QString written = MailDate::rfc2822(1796539680.75);
        // TZ is restored before any check, because a failing QCOMPARE returns from the slot and
        // would otherwise leave the zone changed for later tests.
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        tzset();
        // Only the India row pins the exact text. The .75 fraction is dropped rather than rounded
        // up, since the seconds print as 00.
        if (zone == "Asia/Kolkata")
            QCOMPARE(written, u"Sun, 6 Dec 2026 12:18:00 +0530"_qs);
        const std::optional<double> back = MailDate::parse(written);
        QVERIFY2(back, qPrintable(written));
        // In every zone, reading the text back gives the whole second, so the written form keeps
        // the instant to the second.
        QCOMPARE(*back, 1796539680.0);
    }
};

QTEST_GUILESS_MAIN(MailTextTest)
#include "tst_MailText.moc"
