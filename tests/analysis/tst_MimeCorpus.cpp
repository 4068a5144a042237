/*
 * Compares how this client reads each message file with how Python's email package reads it. Files
 * come from the shared corpus folder and from CPython's email test data. initTestCase collects the
 * paths, runs the reference script once over all of them and stores one JSON object per file,
 * keyed by path. sameAsPython rebuilds the same five fields from MIMEParser and ParsedMessage and
 * fails on any mismatch not listed in expectedDifferences. It also records every listed mismatch
 * it sees. everyExpectedDifferenceStillOccurs runs after the per-file rows, since QTest runs slots
 * in declaration order, and fails when a listed difference no longer appears.
 */
#include "MIMEParser.h"
#include "ParsedMessage.h"
#include "TestPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

// Compares our reading of mail written elsewhere with Python's email package over the same files
// (data/mime_reference.py). Python supplies the structure, parameters and decoded payloads; both sides apply
// the client's choice of bodies and attachments, so a difference is a difference in parsing.
namespace {

// Fixed install location of CPython 3.11's email test messages. When it is missing, only the
// corpus files are read.
const QString pythonDataDir = u"/usr/lib/python3.11/test/test_email/data"_qs;

// Fields is matched against the compared field names (tree, html, text, attachments, inline), and
// only for the file with exactly this name.
struct ExpectedDifference {
    const char *file;
    // The compared fields that differ, separated by commas.
    const char *fields;
    const char *reason;
};

// Every difference that remains, with the rule on our side that causes it.
const ExpectedDifference expectedDifferences[] = {
    {"feedback-report.txt", "tree,attachments",
     "a UTF-8 byte order mark before the first field: Python ends the header there and reads the whole "
     "message as text; we read the header on (field names are not validated)"},
    {"issue358.txt", "tree,html",
     "a folded line that lost its leading blank, in the middle of the header: Python ends the header there; "
     "we skip one stray line when a field follows it and read on to the blank line"},
    {"multipart-related-mhtml.txt", "attachments,inline",
     "a picture named only by its Content-Location and used by the page: we show it in the page as one named "
     "by content id; the comparison's rule on Python's side knows only content ids and lists it as a file"},
};
// Keeps the first 16 hex digits of the SHA-256 digest, so that payloads compare by content without
// putting the bytes into the JSON.
QString shortHash(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

// Writes one line per part in depth-first order as "depth type disposition [hash]". For example, a
// root multipart/mixed with no disposition gives "0 multipart/mixed " with a trailing space.
void treeLines(const MIMEPart &part, int depth, QJsonArray &out)
{
    QString line = QString::number(depth) + u' ' + part.contentType + u' ' + part.disposition;
    // Python cannot give back the bytes of message/* bodies (it reads them into messages), so they are not compared.
    if (!part.contentType.startsWith(u"multipart/") && !part.contentType.startsWith(u"message/"))
        line += u' ' + shortHash(part.decodedBody());
    out.append(line);
    for (const auto &child : part.children)
        treeLines(*child, depth + 1, out);
}

QJsonObject ourReading(const QByteArray &bytes)
{
    QJsonArray tree;
    treeLines(MIMEParser::parse(bytes), 0, tree);
    const ParsedMessage parsed = ParsedMessage::from(bytes);
    QJsonArray attachments;
    for (const auto &[attachment, data] : parsed.attachments) {
        attachments.append(QJsonArray{attachment.filename,
                                      attachment.mimeType.startsWith(u"message/") ? u"message"_qs : shortHash(data)});
    }
    // The keys are sorted so that hash ordering cannot cause a spurious difference.
    QStringList inlineIDs = parsed.inlineParts.keys();
    inlineIDs.sort();
    return QJsonObject{{u"tree"_qs, tree},
                       {u"html"_qs, parsed.html.has_value()},
                       {u"text"_qs, parsed.text.has_value()},
                       {u"attachments"_qs, attachments},
                       {u"inline"_qs, QJsonArray::fromStringList(inlineIDs)}};
}

// Arrays are pretty-printed for the failure message. Other values go through QVariant, so a bool
// prints as "true" or "false".
QString describe(const QJsonValue &value)
{
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented));
    return value.toVariant().toString();
}

} // namespace

class tst_MimeCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsPython_data();
    void sameAsPython();
    void everyExpectedDifferenceStillOccurs();

private:
    // Full paths of every message read, corpus first and then Python's files, each folder in name
    // order.
    QStringList m_files;
    // The reference reading for each path, taken from the "file" value of the script's output.
    QHash<QString, QJsonObject> m_python;
    // Keys of the form "file name/field" for each listed difference that actually occurred.
    QSet<QString> m_differencesSeen;
};

void tst_MimeCorpus::initTestCase()
{
    const QDir corpus(TestSupport::corpusFolder() + u"/mimekit/messages"_qs);
    for (const QString &name : corpus.entryList(QDir::Files, QDir::Name))
        m_files.append(corpus.filePath(name));
    const QDir python(pythonDataDir);
    for (const QString &name : python.entryList({u"msg_*.txt"_qs}, QDir::Files, QDir::Name))
        m_files.append(python.filePath(name));
    // Skipping here skips the whole test case, so the later slots never see a missing reading.
    if (m_files.isEmpty() || !QFileInfo::exists(u"/usr/bin/python3"_qs))
        QSKIP("neither the mail corpus nor CPython's email test messages are installed");

    QProcess process;
    // A single process receives the script path followed by every message path, which avoids
    // starting Python once per file.
    process.start(u"/usr/bin/python3"_qs, QStringList{TestSupport::testDataFolder() + u"/mime_reference.py"_qs} + m_files);
    // The script gets up to 120 seconds. A timeout or a non-zero exit fails the whole test.
    QVERIFY(process.waitForFinished(120'000));
    QCOMPARE(process.exitCode(), 0);
    // Each non-empty output line is one JSON object. Its "file" must equal the path as passed,
    // because sameAsPython looks readings up by that path.
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        m_python.insert(object.value(u"file"_qs).toString(), object);
    }
    // Every file must have exactly one reading. A file the script skipped, or two lines with the
    // same "file", would leave the counts unequal.
    QCOMPARE(m_python.size(), m_files.size());
}

void tst_MimeCorpus::sameAsPython_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &path : m_files)
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
}

void tst_MimeCorpus::sameAsPython()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject ours = ourReading(file.readAll());
    // value() gives an empty object when a path has no reading, so every field would then differ.
    const QJsonObject theirs = m_python.value(path);
    const QString name = QFileInfo(path).fileName();

    QStringList unexpected;
    // A mismatch is tolerated only when the table lists both this file name and this field.
    for (const QString &field : {u"tree"_qs, u"html"_qs, u"text"_qs, u"attachments"_qs, u"inline"_qs}) {
        if (ours.value(field) == theirs.value(field))
            continue;
        const bool expected = std::any_of(std::begin(expectedDifferences), std::end(expectedDifferences),
                                          [&](const ExpectedDifference &d) {
                                              return name == QLatin1String(d.file)
                                                  && QString::fromLatin1(d.fields).split(u',').contains(field);
                                          });
        if (expected) {
            // Recorded so the final slot can confirm that the listed difference still happens.
            m_differencesSeen.insert(name + u'/' + field);
            continue;
        }
        // Each unexpected field is reported with both readings, and all of them appear in a single
        // failure message.
        unexpected.append(field + u"\n  ours:   "_qs + describe(ours.value(field)) + u"\n  Python: "_qs
                          + describe(theirs.value(field)));
    }
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
}

void tst_MimeCorpus::everyExpectedDifferenceStillOccurs()
{
    // Guards the case where no reference reading was stored.
    if (m_python.isEmpty())
        QSKIP("no reference reading");
    QSet<QString> read;
    for (const QString &path : std::as_const(m_files))
        read.insert(QFileInfo(path).fileName());
    QStringList gone;
    for (const ExpectedDifference &difference : expectedDifferences) {
        // A clone without the shared corpus reads only CPython's messages.
        if (!read.contains(QLatin1String(difference.file)))
            continue;
        for (const QString &field : QString::fromLatin1(difference.fields).split(u',')) {
            const QString key = QLatin1String(difference.file) + u'/' + field;
            // A listed field that was never recorded means both sides now agree, and the table
            // must be updated.
            if (!m_differencesSeen.contains(key))
                gone.append(key);
        }
    }
    QVERIFY2(gone.isEmpty(), qPrintable(gone.join(u", "_qs) + u" no longer differ; update the table"_qs));
}

QTEST_APPLESS_MAIN(tst_MimeCorpus)
#include "tst_MimeCorpus.moc"
