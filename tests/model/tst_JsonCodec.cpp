/*
 * Stress tests for the JSON codec's number reading, truncated input, text checks, nesting limit
 * and writer output. readNumber feeds one number text to three paths: a top-level decode, an
 * array-element decode, and decodeRecords on a summary whose date was patched to that text. It
 * records each result, and sameDouble compares them by bit pattern. hardDoubles supplies one
 * fixed, repeatable set of awkward and random finite doubles, used by both the round-trip test and
 * the writer comparison.
 */
#include "JsonCodec.h"
#include "JsonReader.h"
#include "MessageSummary.h"
#include "ModelSamples.h"

#include <QTest>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>

// The store's JSON reading at the edges: numbers a hand-edited or damaged file may hold, cut files and
// bytes that are not UTF-8. Each gives the exact value or a clear error, through all three readers: a
// whole document, an array element by element, and summaries straight from the parser's events. And the
// writer's bytes, which must stay those the files have always had.

namespace {

// A summary's text with `number` as its date.
QByteArray summaryDated(const QByteArray &number)
{
    // Date 12345.5 is exact, so its encoded text "date":12345.5 can be found and swapped for the
    // number under test. This relies on the writer spelling it with no space after the colon.
    MessageSummary summary = ModelSamples::bareSummary();
    summary.date = 12345.5;
    QByteArray text = *JsonCodec::encode(summary);
    text.replace("\"date\":12345.5", "\"date\":" + number);
    return text;
}

// An empty optional means that reader refused the text; only the two decode paths report an error
// string, since decodeRecords returns a bool alone.
struct Readings {
    std::optional<double> document;
    std::optional<double> element;
    std::optional<double> summary;
    QString documentError;
    QString elementError;
};

Readings readNumber(const QByteArray &number)
{
    Readings readings;
    readings.document = JsonCodec::decode<double>(number, &readings.documentError);
    // Wrapped in brackets to take the element path; value(0) would give 0.0 on an empty list, but
    // a decoded one-element array always has index 0.
    if (auto list = JsonCodec::decode<QList<double>>("[" + number + "]", &readings.elementError))
        readings.element = list->value(0);
    QList<MessageSummary> summaries;
    if (JsonCodec::decodeRecords("[" + summaryDated(number) + "]", summaries))
        readings.summary = summaries.value(0).date;
    return readings;
}

bool sameDouble(double a, double b)
{
    // Comparing bits tells -0.0 from 0.0, which == would call equal.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

QString bits(std::optional<double> value)
{
    // 17 significant digits are enough to tell any two doubles apart, so a failure message shows
    // the exact value.
    return value ? QString::asprintf("%.17g", *value) : u"nothing"_qs;
}

// Doubles across the whole range, subnormals included, and the ones whose decimal text is hardest to round.
QList<double> hardDoubles()
{
    // 9007199254740993.0 rounds to 2^53 as a literal. nextafter(DBL_MIN, 0.0) is the largest
    // subnormal. 2.2250738585072011e-308 sits right at the subnormal boundary.
    QList<double> values{0.1,
                         1.0 / 3,
                         0.30000000000000004,
                         0.12345678901234567,
                         1.2345678901234567e-7,
                         9007199254740993.0,
                         DBL_MAX,
                         DBL_MIN,
                         std::nextafter(DBL_MIN, 0.0),
                         std::numeric_limits<double>::denorm_min(),
                         8.98846567431158e307,
                         2.2250738585072011e-308,
                         1.7e308,
                         -1750000000.123456789};
    // The fixed seed 71 gives the same set on every run. Random 64-bit patterns read as doubles
    // spread over every exponent. Infinities and NaNs (exponent bits all ones) are dropped, and
    // the loop fills up to 3000 values in all.
    std::mt19937_64 random(71);
    while (values.size() < 3000) {
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value))
            values.append(value);
    }
    return values;
}

} // namespace

class JsonCodecTest : public QObject {
    Q_OBJECT

private slots:
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("text");
        // NaN: a clear error is expected.
        QTest::addColumn<double>("expected");
        // NaN works as the error marker because no reading can be expected to equal it.
        const double error = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("zero with a large exponent") << QByteArray("0e100") << 0.0;
        QTest::newRow("below the smallest subnormal") << QByteArray("1e-400") << 0.0;
        QTest::newRow("above the largest double") << QByteArray("1e400") << error;
        QTest::newRow("below the lowest double") << QByteArray("-1e400") << error;
        // "-0" is an integer and reads as +0.0, while "-0.0" must keep its sign; sameDouble tells
        // the two apart.
        QTest::newRow("minus zero integer") << QByteArray("-0") << 0.0;
        QTest::newRow("minus zero real") << QByteArray("-0.0") << -0.0;
        QTest::newRow("largest double") << QByteArray("1.7976931348623157e308") << DBL_MAX;
        QTest::newRow("smallest subnormal") << QByteArray("5e-324") << std::numeric_limits<double>::denorm_min();
        // The 17-digit text is not exact in binary and must round to the same double as the
        // literal on the right.
        QTest::newRow("17 digits rounding down") << QByteArray("0.12345678901234567") << 0.12345678901234566;
        QTest::newRow("exponent past 10^9") << QByteArray("1e1000000001") << error;
        QTest::newRow("exponent past -10^9") << QByteArray("1e-1000000001") << 0.0;
        QTest::newRow("zero, exponent past 10^9") << QByteArray("0e1000000001") << 0.0;
        QTest::newRow("fraction, exponent past -2^31") << QByteArray("123.456e-2147483649") << 0.0;
        QTest::newRow("exponent past 2^32") << QByteArray("1e4294967297") << error;
        // A 1 followed by 400 zeros, scaled by 10^-400, is exactly 1, so long digit runs and the
        // exponent must combine without overflow.
        QTest::newRow("many digits, small exponent") << QByteArray("1" + QByteArray(400, '0') + "e-400") << 1.0;
        // 2^64 does not fit in 64 bits and is expected as an error, not a rounded double.
        QTest::newRow("integer past 64 bits") << QByteArray("18446744073709551616") << error;
        // UINT64_MAX as a double rounds up to 2^64, and the expected literal rounds the same way.
        QTest::newRow("largest 64-bit integer") << QByteArray("18446744073709551615") << 18446744073709551615.0;
        QTest::newRow("no digits after the point") << QByteArray("1.") << error;
        QTest::newRow("no exponent digits") << QByteArray("1e") << error;
        QTest::newRow("leading zero") << QByteArray("01") << error;
        QTest::newRow("NaN") << QByteArray("NaN") << error;
    }

    void numbers()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, expected);
        const Readings readings = readNumber(text);
        for (const auto &[reader, value] : {std::pair{"document", readings.document}, std::pair{"element", readings.element},
                                            std::pair{"summary", readings.summary}}) {
            // For an expected error, every reader must return nothing; otherwise the bits must
            // match exactly.
            const bool right = std::isnan(expected) ? !value : value && sameDouble(*value, expected);
            QVERIFY2(right, qPrintable(u"%1 reader: %2, expected %3"_qs.arg(QLatin1StringView(reader), bits(value), bits(expected))));
        }
        // Only the document and element paths give a message; decodeRecords gives none to check.
        if (std::isnan(expected)) {
            QVERIFY2(readings.documentError.startsWith(u"not valid JSON: "_qs), qPrintable(readings.documentError));
            QVERIFY2(readings.elementError.startsWith(u"not valid JSON: "_qs), qPrintable(readings.elementError));
        }
    }

    // Every finite double read back from its 17 significant digits and from the writer's shortest text.
    void doublesRoundTrip()
    {
        for (const double value : hardDoubles()) {
            // Each value is tried twice: as 17 significant digits and as the writer's own text,
            // which encode must produce for any finite double.
            for (const QByteArray &text : {QByteArray(QString::asprintf("%.17g", value).toLatin1()), *JsonCodec::encode(value)}) {
                const Readings readings = readNumber(text);
                for (const std::optional<double> &read : {readings.document, readings.element, readings.summary}) {
                    QVERIFY2(read && sameDouble(*read, value),
                             qPrintable(u"%1 read as %2"_qs.arg(QString::fromLatin1(text), bits(read))));
                }
            }
        }
    }

    // A summaries file cut anywhere is refused with an error, by each reader.
    void truncatedFile()
    {
        const QList<MessageSummary> saved{ModelSamples::fullSummary(), ModelSamples::bareSummary()};
        const QByteArray text = *JsonCodec::encode(saved);
        // Every strict prefix is tried, from empty up to one byte short, so no cut point is
        // missed.
        for (qsizetype length = 0; length < text.size(); ++length) {
            const QByteArrayView cut = QByteArrayView(text).first(length);
            QString error;
            QVERIFY2(!JsonCodec::decode<QList<MessageSummary>>(cut, &error), qPrintable(QString::number(length)));
            QVERIFY2(error.startsWith(u"not valid JSON: "_qs), qPrintable(error));
            QList<MessageSummary> direct;
            QVERIFY(!JsonCodec::decodeRecords(cut, direct));
        }
        // The uncut text does read back equal, so the refusals above come from the cutting alone.
        QList<MessageSummary> direct;
        QVERIFY(JsonCodec::decodeRecords(text, direct));
        QCOMPARE(direct, saved);
    }

    void invalidText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("byte that never starts UTF-8") << QByteArray("\xff");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
        QTest::newRow("surrogate as UTF-8") << QByteArray("\xed\xa0\x80");
        QTest::newRow("code point past U+10FFFF") << QByteArray("\xf4\x90\x80\x80");
        QTest::newRow("sequence cut at the end") << QByteArray("\xe2\x82");
        QTest::newRow("lone high surrogate escape") << QByteArray("\\ud800");
        QTest::newRow("lone low surrogate escape") << QByteArray("\\udc00");
        QTest::newRow("control character") << QByteArray("\x01");
    }

    // Text that is not valid UTF-8 (or escapes no UTF-8 can hold) in a string is refused, never passed on.
    void invalidText()
    {
        QFETCH(QByteArray, text);
        MessageSummary summary = ModelSamples::bareSummary();
        summary.subject = u"@subject@"_qs;
        QByteArray record = *JsonCodec::encode(summary);
        record.replace("@subject@", text);
        QString error;
        QVERIFY(!JsonCodec::decode<MessageSummary>(record, &error));
        QVERIFY2(error.startsWith(u"not valid JSON: "_qs), qPrintable(error));
        QVERIFY(!JsonCodec::decode<QList<MessageSummary>>("[" + record + "]", &error));
        QVERIFY2(error.startsWith(u"not valid JSON: "_qs), qPrintable(error));
        QList<MessageSummary> direct;
        QVERIFY(!JsonCodec::decodeRecords("[" + record + "]", direct));
    }

    // The writer spells everything as RapidJSON's writer, which wrote the files so far: the same bytes.
    void writerSpellsAsRapidJson()
    {
        rapidjson::StringBuffer reference;
        rapidjson::Writer<rapidjson::StringBuffer> expected(reference);
        JsonWriter writer;
        expected.StartObject();
        writer.startObject();
        QByteArray everyByte;
        // Bytes 1 to 255, valid UTF-8 or not, must pass through the writer as RapidJSON passes
        // them; NUL is covered by the next text with its explicit length 4.
        for (int byte = 1; byte < 256; ++byte)
            everyByte.append(char(byte));
        const QList<QByteArray> texts{QByteArray(), QByteArray("\0nul", 4), everyByte, "Zo\xc3\xab \"Z\" \\ / \xf0\x9f\x8d\x9c"};
        for (const QByteArray &text : texts) {
            // Each text is written both as a key and as a value, with explicit lengths so an
            // embedded NUL is not taken as the end.
            expected.Key(text.constData(), rapidjson::SizeType(text.size()));
            writer.key(std::string_view(text.constData(), size_t(text.size())));
            expected.String(text.constData(), rapidjson::SizeType(text.size()));
            writer.value(std::string_view(text.constData(), size_t(text.size())));
        }
        expected.Key("numbers");
        writer.key("numbers");
        expected.StartArray();
        writer.startArray();
        // Besides the hard set, this covers both zeros, 1.0, the large and small ends 1e21 and
        // 1e-7, and a large double with an integer value.
        for (const double value : hardDoubles() + QList<double>{0.0, -0.0, 1.0, 1e21, 1e-7, 123456789012345680.0}) {
            expected.Double(value);
            writer.value(value);
        }
        // 64-bit signed extremes, where the minimum has no positive counterpart.
        for (const std::int64_t value : {std::numeric_limits<std::int64_t>::min(), std::int64_t(-1), std::int64_t(0),
                                         std::numeric_limits<std::int64_t>::max()}) {
            expected.Int64(value);
            writer.value(value);
        }
        expected.Uint64(std::numeric_limits<std::uint64_t>::max());
        writer.value(std::numeric_limits<std::uint64_t>::max());
        expected.Bool(true);
        writer.value(true);
        expected.Bool(false);
        writer.value(false);
        expected.Null();
        writer.null();
        expected.StartObject();
        writer.startObject();
        expected.EndObject();
        writer.endObject();
        expected.StartArray();
        writer.startArray();
        expected.EndArray();
        writer.endArray();
        expected.EndArray();
        writer.endArray();
        expected.EndObject();
        writer.endObject();
        // ok() is checked first, so a writer error is reported on its own rather than as differing
        // bytes.
        QVERIFY(writer.ok());
        QCOMPARE(QByteArray(writer.view().data(), qsizetype(writer.view().size())),
                 QByteArray(reference.GetString(), qsizetype(reference.GetSize())));
    }

    // Nesting deeper than the reader follows is an error, not a stack overflow.
    void deepNesting()
    {
        // One level past maxDepth finds the exact limit; a million levels would overflow the stack
        // if the reader recursed without a limit.
        for (const qsizetype depth : {qsizetype(JsonReader::maxDepth) + 1, qsizetype(1'000'000)}) {
            const QByteArray text = QByteArray(depth, '[') + QByteArray(depth, ']');
            QString error;
            QVERIFY(!JsonCodec::decode<QList<double>>(text, &error));
            // Either wording counts, so different paths may word the depth error differently.
            QVERIFY2(error.contains(u"nested more than"_qs) || error.contains(u"too deep"_qs), qPrintable(error));
            QList<MessageSummary> direct;
            QVERIFY(!JsonCodec::decodeRecords(text, direct));
        }
    }
};

QTEST_GUILESS_MAIN(JsonCodecTest)
#include "tst_JsonCodec.moc"
