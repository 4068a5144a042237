/*
 * Builds reader pages from a thread in which every shown field carries a known XSS vector, and
 * writes them to a temporary folder. It then hands them to a Python script that parses them
 * independently. One variant uses the light colours and asks before loading pictures; the other
 * uses the dark colours and loads all. The test passes only when the script exits normally with
 * code 0 and reports both pages read with no problems.
 */
#include "ReaderPage.h"
#include "ReaderPageFixture.h"
#include "TestPaths.h"
#include "XssVectors.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ReaderPageFixture;

// Every final page is read by an independent HTML5 parser (Debian's python3-html5lib), which must find no
// handler the page did not write, no active element and no script address, in the page or its frames.
class tst_ReaderPageOracle : public QObject
{
    Q_OBJECT

private slots:
    void independentParserFindsNothingActive();
};

namespace {

// Each vector as a mail body, and again in every header field the page shows.
QList<MessageSummary> hostileThread(const QStringList &vectors, ReaderPageInput &in)
{
    QList<MessageSummary> thread;
    // Each vector gives two messages: an HTML one with the vector in sender, subject, recipients,
    // cc address, code, unsubscribe and attachment name, and a plain-text one. So n vectors give
    // 2n messages.
    for (qsizetype i = 0; i < vectors.size(); ++i) {
        MessageSummary m = message(int(i), false);
        const QString &vector = vectors[i];
        m.from = {vector, vector + u"@example.com"_qs};
        m.subject = vector;
        m.to = {{vector, u"x@example.com"_qs}};
        m.cc = {{QString(), vector}};
        m.code = vector.left(12);
        m.listUnsubscribe = vector;
        MessageBody body = htmlBody(vector);
        Attachment attachment;
        attachment.filename = vector;
        body.attachments = {attachment};
        in.bodies.insert(m.id, body);
        thread.append(m);
        // The same vector as a plain-text body.
        MessageSummary plain = message(int(vectors.size() + i), false);
        in.bodies.insert(plain.id, textBody(vector));
        thread.append(plain);
    }
    return thread;
}

} // namespace

void tst_ReaderPageOracle::independentParserFindsNothingActive()
{
    const QStringList vectors = xssVectors();
    // Requiring more than 50 vectors keeps an emptied or shortened list from passing without
    // testing anything.
    QVERIFY(vectors.size() > 50);
    QVERIFY2(QFile::exists(u"/usr/bin/python3"_qs), "python3 is installed by scripts/setup");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    struct Variant {
        const char *file;
        PictureMode mode;
        ReaderPageColors colors;
    };
    const Variant variants[] = {{"light-ask.html", PictureMode::askFirst, ReaderPageColors::light()},
                                {"dark-loadall.html", PictureMode::loadAll, ReaderPageColors::dark()}};
    QStringList files;
    for (const Variant &variant : variants) {
        ReaderPageInput in = input();
        in.settings.pictureMode = variant.mode;
        in.colors = variant.colors;
        // The target language name takes the first vector as well, so that field is exercised too.
        in.targetLanguageName = vectors.front();
        const QList<MessageSummary> thread = hostileThread(vectors, in);
        QFile file(dir.filePath(QString::fromLatin1(variant.file)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the html of the build result is written, encoded as UTF-8, with the first message
        // of the thread as the second argument.
        file.write(ReaderPage::build(thread, thread.front(), in).html.toUtf8());
        files.append(file.fileName());
    }

    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    // The script path comes first, then the page files in variant order.
    python.start(u"/usr/bin/python3"_qs, QStringList{TestSupport::testDataFolder() + u"/page_oracle.py"_qs} + files);
    // The timeout is 120000 ms, that is 120 seconds; if the script has not finished by then, the
    // test fails.
    QVERIFY(python.waitForFinished(120000));
    const QByteArray report = python.readAll();
    // Merged channels put stdout and stderr in one report, which becomes the failure message so a
    // parser error or a listed problem is shown.
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, report.constData());
    // The count must be exactly 2, one per variant, so adding a variant means changing this text.
    QVERIFY2(report.contains("2 pages read, 0 problems"), report.constData());
}

QTEST_GUILESS_MAIN(tst_ReaderPageOracle)
#include "tst_ReaderPageOracle.moc"
