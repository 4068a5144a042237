/*
 * Data-driven Qt tests for the header-field parser, which splits a MIME field into a lower-cased
 * main value and a hash of parameters, and for its percent decoder. parse() runs each row's field
 * and compares the main value and the parameter hash. The rows fix the rules for extended
 * charset'language'text values, numbered continuations, duplicate names, quoting and encoded
 * words. absentField checks that a missing field gives a default-constructed result, and
 * percentDecode checks the bytes produced from well-formed and broken escapes.
 */
#include "HeaderValue.h"

#include <QTest>

using Params = QHash<QString, QString>;

class tst_HeaderValue : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void absentField();
    void percentDecode_data();
    void percentDecode();
};

void tst_HeaderValue::parse_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // Params is a hash, so the order of parameters in the field does not matter to the comparison.
    QTest::addColumn<Params>("params");

    QTest::newRow("names lower-cased, values keep case")
        << u"text/HTML; Charset=UTF-8"_qs << u"text/html"_qs << Params{{u"charset"_qs, u"UTF-8"_qs}};
    QTest::newRow("quoted value") << u"text/html; charset=\"UTF-8\""_qs << u"text/html"_qs
                                  << Params{{u"charset"_qs, u"UTF-8"_qs}};
    // Blanks around names, the = sign and values are trimmed.
    QTest::newRow("blanks around name and value") << u"  Text/Plain ;  Format = flowed ; DelSp=Yes"_qs
                                                  << u"text/plain"_qs
                                                  << Params{{u"format"_qs, u"flowed"_qs}, {u"delsp"_qs, u"Yes"_qs}};
    // The star marks an extended value: a charset, an optional language between two apostrophes,
    // then percent-escaped bytes decoded in that charset; the star is dropped from the key.
    QTest::newRow("extended value") << u"attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf"_qs << u"attachment"_qs
                                    << Params{{u"filename"_qs, u"résumé.pdf"_qs}};
    QTest::newRow("extended value with language") << u"attachment; filename*=iso-8859-1'fr'caf%E9.txt"_qs
                                                  << u"attachment"_qs << Params{{u"filename"_qs, u"café.txt"_qs}};
    QTest::newRow("continuation, extended first piece")
        << u"attachment; filename*0*=UTF-8''na%C3%AF; filename*1=ve.txt"_qs << u"attachment"_qs
        << Params{{u"filename"_qs, u"naïve.txt"_qs}};
    // Pieces are joined by their index, not by their position in the field.
    QTest::newRow("continuation, pieces out of order")
        << u"attachment; filename*1=ve.txt; filename*0*=UTF-8''na%C3%AF"_qs << u"attachment"_qs
        << Params{{u"filename"_qs, u"naïve.txt"_qs}};
    // Indexes sort as numbers, so 10 comes after 9, not after 1.
    QTest::newRow("continuation, numeric order past 9")
        << u"a; n*10=k; n*2=c; n*0=a; n*1=b; n*3=d; n*4=e; n*5=f; n*6=g; n*7=h; n*8=i; n*9=j"_qs << u"a"_qs
        << Params{{u"n"_qs, u"abcdefghijk"_qs}};
    // Only piece 0 carries a charset; later starred pieces are decoded with it.
    QTest::newRow("continuation, later pieces keep the first charset")
        << u"a; n*0*=iso-8859-1''%E9; n*1*=%E9"_qs << u"a"_qs << Params{{u"n"_qs, u"éé"_qs}};
    QTest::newRow("continuation, apostrophes in a later piece are text")
        << u"a; n*0*=utf-8''x; n*1*=it's"_qs << u"a"_qs << Params{{u"n"_qs, u"xit's"_qs}};
    // Between the plain and extended forms of the same name, whichever comes later wins.
    QTest::newRow("plain then extended: later wins") << u"attachment; filename=a.txt; filename*=UTF-8''b.txt"_qs
                                                     << u"attachment"_qs << Params{{u"filename"_qs, u"b.txt"_qs}};
    QTest::newRow("extended then plain: later wins") << u"attachment; filename*=UTF-8''b.txt; filename=a.txt"_qs
                                                     << u"attachment"_qs << Params{{u"filename"_qs, u"a.txt"_qs}};
    // A continuation set overrides a single value of the same name, whatever the order.
    QTest::newRow("continuation wins over a later plain value")
        << u"inline; filename*0=a; filename*1=b; filename=c.txt"_qs << u"inline"_qs << Params{{u"filename"_qs, u"ab"_qs}};
    // For filename, charset and name a repeated parameter keeps its first value, unlike other
    // names two rows below.
    QTest::newRow("first of two plain file names") << u"attachment; filename=a.exe; filename=a.txt"_qs << u"attachment"_qs
                                                   << Params{{u"filename"_qs, u"a.exe"_qs}};
    QTest::newRow("first of two extended file names")
        << u"attachment; filename*=UTF-8''a.exe; filename*=UTF-8''a.txt"_qs << u"attachment"_qs
        << Params{{u"filename"_qs, u"a.exe"_qs}};
    QTest::newRow("first of two charsets and names") << u"text/plain; charset=utf-8; name=a; charset=koi8-r; name=b"_qs
                                                     << u"text/plain"_qs
                                                     << Params{{u"charset"_qs, u"utf-8"_qs}, {u"name"_qs, u"a"_qs}};
    QTest::newRow("other duplicates: later wins") << u"a; x=1; x=2"_qs << u"a"_qs << Params{{u"x"_qs, u"2"_qs}};
    QTest::newRow("semicolon inside quotes does not cut") << u"multipart/mixed; boundary=\"a;b\""_qs
                                                          << u"multipart/mixed"_qs << Params{{u"boundary"_qs, u"a;b"_qs}};
    // Inside quotes a backslash escapes the next character; outside quotes it is kept as is.
    QTest::newRow("escaped quote inside quotes") << u"a; x=\"a\\\"b\""_qs << u"a"_qs << Params{{u"x"_qs, u"a\"b"_qs}};
    QTest::newRow("backslash outside quotes is kept") << u"a; x=a\\b"_qs << u"a"_qs << Params{{u"x"_qs, u"a\\b"_qs}};
    QTest::newRow("encoded word in a plain value") << u"text/plain; name==?UTF-8?B?w6k=?="_qs << u"text/plain"_qs
                                                   << Params{{u"name"_qs, u"é"_qs}};
    QTest::newRow("encoded word inside quotes") << u"text/plain; name=\"=?UTF-8?B?w6k=?=.txt\""_qs << u"text/plain"_qs
                                                << Params{{u"name"_qs, u"é.txt"_qs}};
    QTest::newRow("empty main value") << u"; charset=utf-8"_qs << QString() << Params{{u"charset"_qs, u"utf-8"_qs}};
    QTest::newRow("broken percent escape kept") << u"a; x*=''%41%4"_qs << u"a"_qs << Params{{u"x"_qs, u"A%4"_qs}};
    QTest::newRow("extended value without apostrophes is UTF-8")
        << u"a; x*=%C3%A9"_qs << u"a"_qs << Params{{u"x"_qs, u"é"_qs}};
    QTest::newRow("unknown charset still gives text") << u"a; x*=x-made-up''abc"_qs << u"a"_qs
                                                      << Params{{u"x"_qs, u"abc"_qs}};
    QTest::newRow("star followed by no number keeps the name") << u"a; x*y=1"_qs << u"a"_qs << Params{{u"x*y"_qs, u"1"_qs}};
    // An index too large for any integer type is still accepted as a continuation and sorts after
    // piece 0.
    QTest::newRow("huge continuation index does not overflow")
        << u"a; n*99999999999999999999999=z; n*0=a"_qs << u"a"_qs << Params{{u"n"_qs, u"az"_qs}};
    QTest::newRow("segments without = are ignored") << u"a; junk; ; x=1"_qs << u"a"_qs << Params{{u"x"_qs, u"1"_qs}};
    // A quote that is never closed takes the rest of the field, semicolons included, and keeps the
    // opening quote.
    QTest::newRow("unbalanced quote runs to the end") << u"a; x=\"1; y=2"_qs << u"a"_qs << Params{{u"x"_qs, u"\"1; y=2"_qs}};
    QTest::newRow("single quote character stays") << u"a; x=\""_qs << u"a"_qs << Params{{u"x"_qs, u"\""_qs}};
    QTest::newRow("empty quoted value") << u"a; x=\"\""_qs << u"a"_qs << Params{{u"x"_qs, QString()}};
    // Quotes are removed only from parameter values, never from the main value.
    QTest::newRow("quotes stay in the main value") << u"\"Text/Plain\""_qs << u"\"text/plain\""_qs << Params{};
    QTest::newRow("empty field") << QString() << QString() << Params{};
    QTest::newRow("blank field") << u" \t "_qs << QString() << Params{};
}

void tst_HeaderValue::parse()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(Params, params);
    const HeaderValue parsed = HeaderValue::parse(QStringView(field));
    QCOMPARE(parsed.value, value);
    QCOMPARE(parsed.params, params);
}

void tst_HeaderValue::absentField()
{
    // parse also accepts std::nullopt for a field that is absent; the result must equal a
    // default-constructed HeaderValue.
    QCOMPARE(HeaderValue::parse(std::nullopt), HeaderValue{});
}

// An escape needs two hex digits of either case; anything shorter or non-hex is copied as is.
// Other characters are written as UTF-8.
void tst_HeaderValue::percentDecode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("both cases of hex") << u"%41%6a%6A"_qs << QByteArray("Ajj");
    QTest::newRow("lone percent at the end") << u"a%"_qs << QByteArray("a%");
    QTest::newRow("percent among the last two") << u"a%4"_qs << QByteArray("a%4");
    QTest::newRow("non-hex after percent") << u"%zz%4g"_qs << QByteArray("%zz%4g");
    // The first % has no hex pair after it, so it is kept, and scanning resumes at the next %,
    // which starts %41.
    QTest::newRow("percent then escape") << u"%%41"_qs << QByteArray("%A");
    QTest::newRow("raw non-ASCII copied as UTF-8") << u"é%20"_qs << QByteArray("\xC3\xA9 ");
    // A NUL must come through as a real byte; QByteArray(1, '\0') is used because a string literal
    // would stop at it.
    QTest::newRow("NUL byte") << u"%00"_qs << QByteArray(1, '\0');
}

void tst_HeaderValue::percentDecode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(HeaderValue::percentDecode(text), bytes);
}

// QTEST_APPLESS_MAIN creates no application object, so these tests must not need one.
QTEST_APPLESS_MAIN(tst_HeaderValue)
#include "tst_HeaderValue.moc"
