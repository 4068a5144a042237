// The codecs against data written elsewhere: GMime's and MimeKit's test files, the messages of
// MimeKit and CPython, and Python's email package as a second reader of the same headers.

#include "Charset.h"
#include "MIMEWords.h"
#include "MailDate.h"
#include "TestPaths.h"
#include "TransferEncoding.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// Tests that need the corpus check that this folder exists and skip when it does not. The date
// rows are the exception: they walk it anyway, and an absent folder simply adds no rows.
const QString corpus = TestSupport::corpusFolder();
// CPython's own email test messages. pythonFields passes this folder to the script only when it
// exists, and the date rows walk it the same way as the corpus.
const QString pythonMessages = u"/usr/lib/python3.11/test/test_email/data"_qs;
// The interpreter is used from this fixed path, and every test that runs it skips when the file is
// not there.
const QString python = u"/usr/bin/python3"_qs;

// An unopenable file returns the same empty array as an empty file, so callers that need content
// check for emptiness instead of for an error.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The bytes are taken by value, so replace() edits the copy. A lone CR is left alone; only CRLF
// pairs become LF.
QByteArray lfLineEnds(QByteArray bytes)
{
    return bytes.replace("\r\n", "\n");
}

// The header reader's unfolding: each continuation line trimmed and joined with one space.
QString unfolded(const QByteArray &raw)
{
    // The raw field bytes are read as UTF-8 before unfolding, so encoded words stay as literal
    // ASCII text for MIMEWords to decode later.
    const QString text = Charset::decode(raw, u"utf-8"_qs);
    QString out;
    // The split is on LF only. A CR left before an LF counts as whitespace and trimmed() removes
    // it, so CRLF folds unfold the same way as LF folds.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // No space goes before the first line or for an empty line. For example, "a\n  b\n" splits
        // into "a", "  b" and "", and gives "a b".
        if (i > 0 && !line.isEmpty())
            out += u' ';
        out += line;
    }
    // This removes the space added before the second line when the first is empty, so "\n x" gives
    // "x" rather than " x".
    return out.trimmed();
}

// Python keeps folding in the decoded text; blanks are compared as single spaces.
QString collapsedBlanks(const QString &text)
{
    // simplified() trims both ends and turns every inner run of whitespace, tabs and line breaks
    // included, into one space, so "a \r\n\tb" becomes "a b".
    return text.simplified();
}

// Holds one header field as the Python script reported it. The value is compared as a number for
// Date fields and as a string for all others, and a value of any other JSON type counts as
// "nothing".
struct PythonField {
    QString file;
    QString field;
    QByteArray raw;
    QJsonValue value;
};

QList<PythonField> pythonFields(QString *error)
{
    // Only folders that exist are passed, so the script receives the MimeKit messages, CPython's,
    // both, or no folder at all.
    QStringList folders;
    for (const QString &folder : {corpus + u"/mimekit/messages"_qs, pythonMessages}) {
        if (QFileInfo(folder).isDir())
            folders << folder;
    }
    QProcess process;
    process.start(python, QStringList{TestSupport::testDataFolder() + u"/python_headers.py"_qs} + folders);
    // The whole scan has two minutes. A timeout, a crash or a nonzero exit returns an empty list
    // with the script's stderr in *error. A successful run leaves *error untouched, so an empty
    // list with an empty error means the script printed no fields.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    QList<PythonField> fields;
    // The output holds one JSON object per line. Empty lines, including the one after the final
    // newline, are skipped.
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // The raw field arrives as base64 text, which lets any header bytes pass through the JSON
        // line, and is decoded back to bytes here.
        fields.append({object[u"file"].toString(), object[u"field"].toString(),
                       QByteArray::fromBase64(object[u"raw"].toString().toLatin1()), object[u"value"]});
    }
    return fields;
}

// One entry of the table of known disagreements. The pointers refer to string literals that live
// for the whole program, so entries own nothing.
struct Difference {
    const char16_t *file;
    const char16_t *field;
    const char16_t *reason;
};

// Where this reader and Python's part ways on purpose.
const Difference expectedDifferences[] = {
    {u"disposition-notification.txt", u"Date",
     u"everything from the first \"(\" on is a trailing comment; \"(EDT)\" stands before the zone here, so the zone is cut off "
     u"and no pattern reads the rest"},
    {u"disposition-notification.anonymized.eml", u"Date", u"as disposition-notification.txt"},
};

// Searches the table linearly with exact, case-sensitive matches on both names. It returns a
// pointer into the static table or nullptr, and the caller below only tests it as a bool.
const Difference *expectedDifference(const QString &file, const QString &field)
{
    for (const Difference &difference : expectedDifferences) {
        if (file == QStringView(difference.file) && field == QStringView(difference.field))
            return &difference;
    }
    return nullptr;
}

// The unfolded value of every Date field in the header of every message file under `folder`.
QList<std::pair<QString, QString>> dateFields(const QString &folder)
{
    QList<std::pair<QString, QString>> fields;
    // Every regular file in the folder and its subfolders is visited, with no filter on name or
    // extension.
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Normalising to LF first lets the end of the header be found as the first "\n\n",
        // whichever line ends the file uses.
        const QByteArray bytes = lfLineEnds(readFile(path));
        const QList<QByteArray> lines = bytes.left(bytes.indexOf("\n\n")).split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Field names match case-insensitively. "date:" is five bytes, which mid(5) skips,
            // keeping the rest of the first line as the start of the value.
            if (!lines[i].toLower().startsWith("date:"))
                continue;
            QByteArray raw = lines[i].mid(5);
            // A following line that starts with a space or tab is a continuation. It is appended
            // after an LF, so unfolded() trims it and joins it with one space. The ++i also moves
            // past consumed lines, so they are never tested as the start of a field.
            while (i + 1 < lines.size() && (lines[i + 1].startsWith(' ') || lines[i + 1].startsWith('\t')))
                raw += '\n' + lines[++i];
            // Paths are made relative to the scanned folder, so row names do not depend on where
            // the corpus lives.
            fields.append({QDir(folder).relativeFilePath(path), unfolded(raw)});
        }
    }
    return fields;
}

} // namespace

// Each test puts this program's codecs beside a second reader of the same input: ICU's date
// patterns, Python's codecs and email package, or a decoded sample stored next to the encoded one.
class CodecCorpusTest : public QObject
{
    Q_OBJECT

private slots:
    // Dates the reader without ICU takes must read exactly as ICU's patterns read them, and what it
    // leaves must still reach the patterns: every Date header of the corpora, then hostile texts.
    void commonDatesAgreeWithPatterns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("common"); // 1: read without ICU, 0: left to the patterns, -1: either

        // Corpus rows use -1 because only agreement with the patterns is required of them. Each
        // row is named after its relative file and its unfolded value.
        for (const QString &folder : {corpus, pythonMessages}) {
            for (const auto &[file, value] : dateFields(folder))
                QTest::addRow("%s: %s", qPrintable(file), qPrintable(value)) << value << -1;
        }
        // In the hand-written rows, 1 means the common-form reader must take the text and 0 means
        // it must refuse it, leaving the text to the patterns.
        const struct {
            const char16_t *text;
            int common;
        } rows[] = {
            {u"Tue, 3 Jun 2025 14:05:09 +0200", 1},
            {u"Tue, 03 Jun 2025 14:05:09 +0200", 1},
            {u"Tue, 3 Jun 2025 14:05 +0200", 1},
            {u"3 Jun 2025 14:05:09 +0200", 1},
            {u"3 Jun 2025 14:05 +0200", 1},
            {u"Tue, 3 Jun 25 14:05:09 +0200", 1},
            {u"3 Jun 25 14:05 -0000", 1},
            {u"Thu, 3 Jun 49 14:05:09 +0200", 1},
            {u"Sat, 3 Jun 50 14:05:09 +0200", 1},
            {u"  Tue,   3  Jun 2025   14:05:09  +0200  ", 1},
            {u"Tue, 3 Jun 2025 14:05:09 +0200 (CEST)", 1},
            {u"Tue, 3 Jun 2025 14:05:09 +0200(CEST) and more", 1},
            {u"Tue, 3 Jun 2025 14:05:09 +2359", 1},
            {u"Tue, 3 Jun 2025 14:05:09 -2359", 1},
            {u"Tue, 3 Jun 2025 14:05:09 GMT", 1},
            {u"Tue, 3 Jun 2025 14:05 GMT", 1},
            {u"3 Jun 2025 14:05:09 UT", 1},
            {u"3 Jun 2025 14:05 UTC", 1},
            {u"Tue, 3 Jun 2025 14:05:09 EST", 1},
            {u"Tue, 3 Jun 2025 14:05:09 PDT", 1},
            {u"Fri, 3 Jan 2025 14:05:09 EDT", 1},
            {u"Sun, 9 Mar 2025 02:30:00 EST", 1}, // a wall time the US zones skip
            {u"Sun, 2 Nov 2025 01:30:00 EDT", 1}, // and one they pass twice
            {u"Thu, 19 Sep 91 12:41:43 EDT", 1},
            {u"Thu, 29 Feb 2024 00:00:00 +0000", 1},
            {u"Tue, 29 Feb 2000 00:00:00 +0000", 1},
            {u"Thu, 1 Jan 1970 00:00:00 +0000", 1},
            {u"Mon, 1 Jan 1900 00:00:00 +0000", 1},
            {u"Fri, 31 Dec 9999 23:59:59 +0000", 1},
            {u"Wed, 31 Dec 1969 23:59:59 +0000", 1},
            // Left to the patterns: forms or values ICU treats in its own way.
            {u"Mon, 3 Jun 2025 14:05:09 +0200", 0}, // wrong weekday
            {u"Tue 3 Jun 2025 14:05:09 +0200", 0},
            {u"Tue,3 Jun 2025 14:05:09 +0200", 0},
            {u"tue, 3 jun 2025 14:05:09 +0200", 0},
            {u"TUE, 3 JUN 2025 14:05:09 +0200", 0},
            {u"Tuesday, 3 Jun 2025 14:05:09 +0200", 0},
            {u"Tue, 3 June 2025 14:05:09 +0200", 0},
            {u"Tue, 003 Jun 2025 14:05:09 +0200", 0},
            {u"Tue, 3 Jun 125 14:05:09 +0200", 0},
            {u"Tue, 3 Jun 0999 14:05:09 +0200", 0},
            {u"Tue, 3 Jun 12025 14:05:09 +0200", 0},
            {u"Tue, 3 Jun 02025 14:05:09 +0200", 0},
            {u"Fri, 15 Oct 1582 00:00:00 +0000", 0},
            {u"Tue, 3 Jun 1800 14:05:09 EST", 0},
            {u"Wed, 3 Jun 1964 14:05:09 EST", 0},
            {u"Tue, 3 Jun 2025 9:05:09 +0200", 0},
            {u"Tue, 3 Jun 2025 014:05:09 +0200", 0},
            {u"Tue, 3 Jun 2025 14:5:09 +0200", 0},
            {u"Tue, 3 Jun 2025 14:05:9 +0200", 0},
            {u"Tue, 3 Jun 2025 14:05:09.5 +0200", 0},
            {u"Tue, 3 Jun 2025 14:05 EST", 0},
            {u"3 Jun 2025 14:05:09 EST", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +02:00", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +02", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +020", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +00001", 0},
            {u"Tue, 3 Jun 2025 14:05:09 0200", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +2400", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +0260", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +9999", 0},
            {u"Tue, 3 Jun 2025 14:05:09 gmt", 0},
            {u"Tue, 3 Jun 2025 14:05:09 Z", 0},
            {u"Tue, 3 Jun 2025 14:05:09 A", 0},
            {u"Tue, 3 Jun 2025 14:05:09 CET", 0},
            {u"Tue, 3 Jun 2025 14:05:09 AKDT", 0},
            {u"Tue, 3 Jun 2025 14:05:09 GMT+1", 0},
            {u"Tue, 3 Jun 2025 14:05:09 UT+0100", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +0000 GMT", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +0200x", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +0200 x", 0},
            {u"Tue, 3 Jun 2025 14:05:09\t+0200", 0},
            {u"\tTue, 3 Jun 2025 14:05:09 +0200", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +0200\r\n", 0},
            {u"Tue, 3 Jun 2025 24:00:00 +0200", 0},
            {u"Tue, 3 Jun 2025 23:60:00 +0200", 0},
            {u"Tue, 3 Jun 2025 23:59:60 +0200", 0},
            {u"Mon, 31 Feb 2025 14:05:09 +0200", 0},
            {u"Sat, 29 Feb 2025 14:05:09 +0200", 0},
            {u"Thu, 29 Feb 1900 00:00:00 +0000", 0},
            {u"Tue, 0 Jun 2025 14:05:09 +0200", 0},
            {u"Tue, 99 Jun 2025 14:05:09 +0200", 0},
            {u"Tue, 3 Jun 99999999999999999999 14:05:09 +0200", 0},
            {u"Tue, 3 Jun \u0662\u0660\u0662\u0665 14:05:09 +0200", 0},
            {u"Tue, 3 Jun 2025 14:05:09 +\u0660\u0662\u0660\u0660", 0},
            {u"Tue, 3 Jun 2025 \uFF11\uFF14:05:09 +0200", 0},
            {u"Tue, 3 M\u00E4r 2025 14:05:09 +0200", 0},
            {u"Wed, 20 Sep 1995 00:19:00 (EDT) -0400", 0},
            {u"09-Mar-2025 02:30:00 +0000", 0},
            {u"2025-03-09T02:30:00+0000", 0},
            {u"Tue, 3 Jun 2025 14:05:09", 0},
            {u"Tue, 3 Jun 2025", 0},
            {u"Tue,", 0},
            {u"(no date)", 0},
            {u"", 0},
        };
        // Each row is named after its own text, so a failure shows the input directly.
        for (const auto &row : rows)
            QTest::addRow("%s", qPrintable(QString::fromUtf16(row.text))) << QString::fromUtf16(row.text) << row.common;
        // insert() returns the modified string. The NUL lands at index 10, right after "Jun",
        // giving "Jun\0 2025".
        QTest::addRow("NUL inside") << u"Tue, 3 Jun 2025 14:05:09 +0200"_qs.insert(10, QChar(0)) << 0;
        QTest::addRow("NUL at the end") << u"Tue, 3 Jun 2025 14:05:09 +0200"_qs + QChar(0) << 0;
        // A null QString is kept apart from the empty-string row above. Both must be refused by
        // the common-form reader.
        QTest::addRow("null text") << QString() << 0;
    }
    void commonDatesAgreeWithPatterns()
    {
        QFETCH(QString, text);
        QFETCH(int, common);
        // Both readers run on every row, and the patterns' result is the reference for every check
        // that follows.
        const std::optional<double> patterns = MailDate::readWithPatterns(text);
        const std::optional<double> quick = MailDate::readCommonForm(text);
        // Rows marked -1 skip this check, so corpus dates may be taken by either reader.
        if (common >= 0)
            QCOMPARE(quick.has_value(), common == 1);
        // Agreement is only required when the quick reader takes the text. If it reads a date the
        // patterns refuse, the failure message shows the quick value.
        if (quick) {
            QVERIFY2(patterns, qPrintable(u"ICU reads nothing, the common form "_qs + QString::number(*quick, 'f', 0)));
            // Printing with three decimals makes the comparison exact to the millisecond. For
            // example, 1.0 and 1.0004 both print 1.000, while 1.001 would fail.
            QCOMPARE(QString::number(*quick, 'f', 3), QString::number(*patterns, 'f', 3));
        }
        // However the two readers split the work, parse() must return exactly what the patterns
        // return, including no result.
        QCOMPARE(MailDate::parse(text), patterns);
    }

    void charsetFiles_data()
    {
        // Skipping in the _data slot skips every row of charsetFiles.
        if (!QFileInfo(corpus).isDir())
            QSKIP("the test corpus folder is absent");
        if (!QFileInfo::exists(python))
            QSKIP("/usr/bin/python3 is absent");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("utf8Path");

        const QDir filters(corpus + u"/gmime/filters"_qs);
        // Pairs each sample named stem.label.txt with stem.utf-8.txt, for example a.big5.txt with
        // a.utf-8.txt. Names with more dots, the UTF-8 files themselves and samples without a
        // sibling add no row.
        for (const QString &name : filters.entryList({u"*.*.txt"_qs}, QDir::Files)) {
            const QStringList parts = name.split(u'.');
            const QString sibling = parts[0] + u".utf-8.txt"_qs;
            if (parts.size() != 3 || parts[1] == u"utf-8" || !filters.exists(sibling))
                continue;
            QTest::newRow(qPrintable(name)) << filters.filePath(name) << parts[1] << filters.filePath(sibling);
        }
    }
    void charsetFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, label);
        QFETCH(QString, utf8Path);
        // The label taken from the file name must be one Charset::encoding accepts before any
        // decoding is compared.
        QVERIFY(Charset::encoding(label));
        const QString sibling = QString::fromUtf8(readFile(utf8Path));
        QVERIFY(!sibling.isEmpty());
        // GMime made the Big5 sample from the UTF-8 text and dropped the Japanese-only kanji Big5
        // cannot hold; Python's codec, asked to do the same, gives the text the file really holds.
        QProcess process;
        // sys.argv[1] is the UTF-8 sibling and sys.argv[2] the label. The text is encoded with the
        // label's codec using 'ignore', decoded back, and written as UTF-8, which leaves exactly
        // the characters the label can hold.
        process.start(python, {u"-c"_qs, u"import sys; c = sys.argv[2]; sys.stdout.buffer.write(open(sys.argv[1], encoding='utf-8').read().encode(c, 'ignore').decode(c).encode('utf-8'))"_qs,
                               utf8Path, label});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QString expected = QString::fromUtf8(process.readAllStandardOutput());
        // For every label except big5, the round trip must lose nothing. This also shows that the
        // sibling holds only characters the label can encode.
        if (label != u"big5")
            QCOMPARE(expected, sibling);
        // The sample is decoded with the label from its own name and must equal Python's
        // round-tripped text.
        QCOMPARE(Charset::decode(readFile(path), label), expected);
    }

    // French text in Windows-1252 has no UTF-8 sibling in the corpus; Python's codec is the reference.
    void windows1252MatchesPython()
    {
        const QString path = corpus + u"/gmime/filters/french-fable.cp1252.txt"_qs;
        if (!QFileInfo::exists(path))
            QSKIP("the test corpus folder is absent");
        if (!QFileInfo::exists(python))
            QSKIP("/usr/bin/python3 is absent");
        QProcess process;
        process.start(python, {u"-c"_qs, u"import sys; sys.stdout.buffer.write(open(sys.argv[1], 'rb').read().decode('cp1252').encode('utf-8'))"_qs, path});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QString expected = QString::fromUtf8(process.readAllStandardOutput());
        // This guards the reference itself: an empty or wrongly decoded Python output would fail
        // here rather than being compared as the expected text.
        QVERIFY(expected.contains(u"Maître Corbeau"));
        QCOMPARE(Charset::decode(readFile(path), u"cp1252"_qs), expected);
        // Decoding the same bytes under the iso-8859-1 label must give the same text as under
        // cp1252.
        QCOMPARE(Charset::decode(readFile(path), u"iso-8859-1"_qs), expected);
    }

    void transferFiles_data()
    {
        if (!QFileInfo(corpus).isDir())
            QSKIP("the test corpus folder is absent");
        QTest::addColumn<QString>("encodedPath");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("decodedPath");

        // The same three sample names are expected in both folders, and the base64 and uuencode
        // rows both decode to photo.jpg. Rows are added without checking the files, so a missing
        // sample reads as empty and fails the non-empty check.
        for (const QString &folder : {u"/gmime/encodings/"_qs, u"/mimekit/encoders/"_qs}) {
            const QString dir = corpus + folder;
            QTest::newRow(qPrintable(folder + u"photo.b64"_qs)) << dir + u"photo.b64"_qs << u"base64"_qs << dir + u"photo.jpg"_qs;
            QTest::newRow(qPrintable(folder + u"wikipedia.qp"_qs)) << dir + u"wikipedia.qp"_qs << u"quoted-printable"_qs << dir + u"wikipedia.txt"_qs;
            QTest::newRow(qPrintable(folder + u"photo.uu"_qs)) << dir + u"photo.uu"_qs << u"x-uuencode"_qs << dir + u"photo.jpg"_qs;
        }
    }
    void transferFiles()
    {
        QFETCH(QString, encodedPath);
        QFETCH(QString, encoding);
        QFETCH(QString, decodedPath);
        const QByteArray encoded = readFile(encodedPath);
        const QByteArray original = readFile(decodedPath);
        QVERIFY(!encoded.isEmpty() && !original.isEmpty());
        const QByteArray decoded = TransferEncoding::decode(encoded, encoding);
        // The base64 and uuencode rows must reproduce the original byte for byte.
        if (encoding != u"quoted-printable") {
            QCOMPARE(decoded, original);
            return;
        }
        // The samples' hard line breaks are LF; decoding keeps them as written.
        QCOMPARE(lfLineEnds(decoded), lfLineEnds(original));

        // The original is re-encoded through QString::fromUtf8, so this half relies on the sample
        // text being UTF-8.
        const QByteArray reencoded = TransferEncoding::encodeQuotedPrintable(QString::fromUtf8(original));
        for (const QByteArray &line : reencoded.split('\n'))
            QVERIFY2(line.size() <= 77, line.constData()); // 76 and the CR
        // The re-encoded text must decode back to the original, apart from line ends.
        QCOMPARE(lfLineEnds(TransferEncoding::quotedPrintable(reencoded)), lfLineEnds(original));
    }

    void headersAgreeWithPython()
    {
        if (!QFileInfo::exists(python))
            QSKIP("/usr/bin/python3 is absent");
        // The test skips only when both message sources are absent. With one present, the script
        // scans that one.
        if (!QFileInfo(corpus).isDir() && !QFileInfo(pythonMessages).isDir())
            QSKIP("neither the test corpus nor CPython's email test messages are present");
        QString error;
        const QList<PythonField> fields = pythonFields(&error);
        // An empty list means either that the script failed, with its stderr in error, or that it
        // reported no fields, and both cases fail here.
        QVERIFY2(!fields.isEmpty(), qPrintable(u"python3 gave no headers: "_qs + error));

        QStringList unexpected;
        QStringList vanished;
        // Holds file/field keys whose two values disagreed, whether listed in the table or not.
        // The stale-entry check below relies on it.
        QSet<QString> differing;
        // Holds every file for which Python reported at least one field, so entries for files
        // absent from this checkout are never called stale.
        QSet<QString> scanned;
        for (const PythonField &field : fields) {
            scanned.insert(field.file);
            // The raw bytes are unfolded the same way as the date rows before either reader sees
            // them.
            const QString text = unfolded(field.raw);
            QString ours;
            QString theirs;
            if (field.field == u"Date") {
                const std::optional<double> parsed = MailDate::parse(text);
                // Dates compare as whole seconds printed with no decimals. No result on either
                // side prints as "nothing", so a text both readers refuse counts as agreement.
                ours = parsed ? QString::number(*parsed, 'f', 0) : u"nothing"_qs;
                theirs = field.value.isDouble() ? QString::number(field.value.toDouble(), 'f', 0) : u"nothing"_qs;
            } else {
                // Other fields go through MIME word decoding. A Python value that is not a string
                // becomes "nothing" on its side.
                ours = collapsedBlanks(MIMEWords::decode(text));
                theirs = field.value.isString() ? collapsedBlanks(field.value.toString()) : u"nothing"_qs;
            }
            // Only whether the table has an entry matters here; the reason text is there for
            // readers of the table.
            const bool expected = expectedDifference(field.file, field.field);
            if (ours != theirs) {
                differing.insert(field.file + u'/' + field.field);
                // Each unlisted disagreement is recorded with at most the first 100 characters of
                // the raw field beside both values.
                if (!expected)
                    unexpected << u"%1 %2 %3: ours %4, Python %5"_qs.arg(field.file, field.field, QString::fromUtf8(field.raw).left(100), ours, theirs);
            }
        }
        // A listed entry is stale when its file was scanned but its file/field key never landed in
        // differing.
        for (const Difference &difference : expectedDifferences) {
            const QString key = QString::fromUtf16(difference.file) + u'/' + QString::fromUtf16(difference.field);
            // A clone without the shared corpus scans only CPython's messages.
            if (scanned.contains(QString::fromUtf16(difference.file)) && !differing.contains(key))
                vanished << key;
        }
        // All unexpected disagreements are reported together, one per line, before stale entries
        // are checked.
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
        // A listed difference that no longer occurs is stale: the table must say what is true.
        QVERIFY2(vanished.isEmpty(), qPrintable(vanished.join(u", ")));
    }
};

// Runs the test object without creating a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(CodecCorpusTest)
#include "tst_CodecCorpus.moc"
