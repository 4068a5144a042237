/*
 * Tests how an attached file or folder is copied into the Outgoing folder under an eight-hex-digit
 * prefix, and how such copies are removed. Folders become zip archives, which are read back with
 * libzip and compared entry by entry. Failures come back as a sentence in the Staged variant. The
 * copies are removed as their outgoing message ends, or at store start when no message refers to
 * them. init gives every test function a fresh temporary folder, and the Outgoing folder lies
 * under it.
 */
#include "AttachmentStaging.h"
#include "FolderArchive.h"
#include "MailStore.h"
#include "ManualClock.h"
#include "RunTask.h"
#include "ScriptedEngine.h"
#include "StagedCopies.h"
#include "StoreFixtures.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {

// Makes the folders on the way.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folders, so nested fixture paths such as home/Photos/trip can be written
    // in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    StoreFixtures::writeFile(path, bytes);
}

// Each entry of the archive with its content ("" for folders), as libzip reads them back.
QMap<QString, QByteArray> readArchive(const QString &path)
{
    QMap<QString, QByteArray> entries;
    int error = 0;
    // When the archive cannot be opened, the map comes back empty and the comparison with the
    // expected entries fails.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, i, 0, &stat);
        // The buffer is sized from the stat. Folder entries have size 0 and so map to an empty
        // array.
        QByteArray content(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t *file = zip_fopen_index(zip, i, 0);
        // An entry that cannot be opened keeps its buffer of zero bytes.
        if (file) {
            zip_fread(file, content.data(), stat.size);
            zip_fclose(file);
        }
        entries.insert(QString::fromUtf8(stat.name), content);
    }
    zip_close(zip);
    return entries;
}

// Eight upper-case hex digits and a hyphen, so the original name starts at index 9, which is why
// the tests use mid(9).
const QRegularExpression prefix(u"^[0-9A-F]{8}-"_qs);

} // namespace

// Copies of attached files and folders in the Outgoing folder, and their removal once their message is done.
class tst_AttachmentStaging : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void files_data();
    void files();
    void sameFileTwice();
    void folder();
    void failedArchive_data();
    void failedArchive();
    void cleanUp_data();
    void cleanUp();
    void sweepOnStart();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_outgoing;
};

void tst_AttachmentStaging::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Computed under the temporary folder of this test function only.
    m_outgoing = StagedCopies::folder(m_dir->path());
}

// Each row is a file name and the MIME type its extension should give. An upper-case extension
// still maps, and a missing or unknown extension falls back to application/octet-stream.
void tst_AttachmentStaging::files_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("upper-case extension") << u"Report.PDF"_qs << u"application/pdf"_qs;
    QTest::newRow("jpeg") << u"a.jpeg"_qs << u"image/jpeg"_qs;
    QTest::newRow("docx") << u"notes.docx"_qs
                          << u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_qs;
    QTest::newRow("calendar") << u"invite.ics"_qs << u"text/calendar"_qs;
    QTest::newRow("no extension") << u"README"_qs << u"application/octet-stream"_qs;
    QTest::newRow("unlisted extension") << u"data.xyz"_qs << u"application/octet-stream"_qs;
}

void tst_AttachmentStaging::files()
{
    QFETCH(QString, name);
    QFETCH(QString, mimeType);
    const QString source = m_dir->filePath(u"home/"_qs + name);
    // "twelve bytes" is 12 bytes, the size the attachment must report.
    writeFile(source, "twelve bytes");

    // run drives the staging task to its end, so staged holds the final result.
    const AttachmentStaging::Staged staged = TestSupport::run(AttachmentStaging::stage(source, m_outgoing));
    QVERIFY(std::holds_alternative<Attachment>(staged));
    const Attachment attachment = std::get<Attachment>(staged);
    QCOMPARE(attachment.filename, name);
    QCOMPARE(attachment.mimeType, mimeType);
    QCOMPARE(attachment.size, 12);
    QVERIFY(!attachment.isInline);
    QVERIFY(!attachment.contentID);
    const QFileInfo copy(*attachment.localPath);
    QCOMPARE(copy.absolutePath(), QFileInfo(m_outgoing).absoluteFilePath());
    QVERIFY(prefix.match(copy.fileName()).hasMatch());
    // Stripping the 9-character prefix leaves the original name, e.g. "0A1B2C3D-Report.PDF" gives
    // "Report.PDF".
    QCOMPARE(copy.fileName().mid(9), name);
    // The copy is the message's own: the user may delete the original.
    QVERIFY(QFile::remove(source));
    QCOMPARE(StoreFixtures::readFile(*attachment.localPath), QByteArray("twelve bytes"));
}

void tst_AttachmentStaging::sameFileTwice()
{
    const QString source = m_dir->filePath(u"a.txt"_qs);
    writeFile(source, "x");
    // Staging the same source twice gives two distinct ids and two copies on disk, not one shared
    // copy.
    const auto first = std::get<Attachment>(AttachmentStaging::stageNow(source, m_outgoing));
    const auto second = std::get<Attachment>(AttachmentStaging::stageNow(source, m_outgoing));
    QVERIFY(first.id != second.id);
    QVERIFY(first.localPath != second.localPath);
    QCOMPARE(QDir(m_outgoing).entryList(QDir::Files).size(), 2);

    // A path that no longer exists: no attachment, nothing to say.
    const auto gone = AttachmentStaging::stageNow(m_dir->filePath(u"gone.txt"_qs), m_outgoing);
    // A vanished source yields the QString alternative, and that string is empty.
    QCOMPARE(std::get<QString>(gone), QString());
}

void tst_AttachmentStaging::folder()
{
    // The fixture covers a hidden file, an empty folder, a non-ASCII name, and a symbolic link to
    // a file outside the folder.
    const QString photos = m_dir->filePath(u"home/Photos"_qs);
    writeFile(photos + u"/b.jpg"_qs, "jpeg bytes");
    writeFile(photos + u"/trip/ä.txt"_qs, "text");
    writeFile(photos + u"/.hidden"_qs, "h");
    QDir().mkpath(photos + u"/empty"_qs);
    writeFile(m_dir->filePath(u"secret.txt"_qs), "outside");
    QVERIFY(QFile::link(m_dir->filePath(u"secret.txt"_qs), photos + u"/link.txt"_qs));

    const AttachmentStaging::Staged staged = TestSupport::run(AttachmentStaging::stage(photos, m_outgoing));
    QVERIFY(std::holds_alternative<Attachment>(staged));
    const Attachment attachment = std::get<Attachment>(staged);
    QCOMPARE(attachment.mimeType, u"application/zip"_qs);
    QVERIFY(prefix.match(attachment.filename).hasMatch());
    QCOMPARE(attachment.filename.mid(9), u"Photos.zip"_qs);
    QCOMPARE(QFileInfo(*attachment.localPath).fileName(), attachment.filename);
    QCOMPARE(attachment.size, QFileInfo(*attachment.localPath).size());
    // Only the finished archive is left in the Outgoing folder.
    QCOMPARE(QDir(m_outgoing).entryList(QDir::Files).size(), 1);
    // Folder entries end in "/" and have no content. link.txt is absent, so the link to secret.txt
    // is not archived, while the hidden file and the empty folder are.
    const QMap<QString, QByteArray> expected { { u"Photos/"_qs, {} }, { u"Photos/.hidden"_qs, "h" },
        { u"Photos/b.jpg"_qs, "jpeg bytes" }, { u"Photos/empty/"_qs, {} }, { u"Photos/trip/"_qs, {} },
        { u"Photos/trip/ä.txt"_qs, "text" } };
    QCOMPARE(readArchive(*attachment.localPath), expected);
}

void tst_AttachmentStaging::failedArchive_data()
{
    QTest::addColumn<bool>("entryVanishes");
    QTest::newRow("staging folder cannot be made") << false;
    QTest::newRow("a file goes while the archive is written") << true;
}

void tst_AttachmentStaging::failedArchive()
{
    QFETCH(bool, entryVanishes);
    const QString photos = m_dir->filePath(u"Photos"_qs);
    writeFile(photos + u"/a.jpg"_qs, "a");
    const QString sentence = u"Couldn't compress the folder “Photos”."_qs;
    // Writes directly with an entry list that names a file not on disk. The write must fail with
    // the user's sentence and leave no partial archive behind.
    if (entryVanishes) {
        const QString archive = m_dir->filePath(u"Photos.zip"_qs);
        QStringList entries = FolderArchive::entries(photos);
        entries.append(u"Photos/vanished.jpg"_qs);
        QCOMPARE(FolderArchive::write(photos, entries, archive), sentence);
        QVERIFY(!QFile::exists(archive));
        return;
    }
    // A plain file at the Outgoing folder's path keeps the staging folder from being made.
    writeFile(m_outgoing, "a file where the folder should be");
    const AttachmentStaging::Staged staged = TestSupport::run(AttachmentStaging::stage(photos, m_outgoing));
    QCOMPARE(std::get<QString>(staged), sentence);
}

// kept is true only where the message may still go: refused messages stay in the outbox, and
// reopened ones go back to a composer.
void tst_AttachmentStaging::cleanUp_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("kept");
    QTest::newRow("delivered") << u"deliver"_qs << false;
    QTest::newRow("refused by the server") << u"refuse"_qs << true;
    QTest::newRow("cancelled") << u"cancel"_qs << false;
    QTest::newRow("taken back into a composer") << u"reopen"_qs << true;
    QTest::newRow("account removed") << u"orphan"_qs << false;
}

// A staged copy lives as long as its message may still go.
void tst_AttachmentStaging::cleanUp()
{
    QFETCH(QString, ending);
    QFETCH(bool, kept);
    MailStore store(m_dir->path());
    store.removeDemo();
    // The clock starts at 1'800'000'000 with a 10-second undo window. Advancing 11 seconds passes
    // the window, so the message is sent, refused, or dropped for its missing account.
    auto clock = std::make_shared<ManualClock>(1'800'000'000);
    store.setClock(clock);
    store.setAccounts({ StoreFixtures::account(u"work"_qs, u"noor@work.example"_qs) });
    store.changeSettings([](AppSettings &settings) { settings.undoSendSeconds = 10; });
    auto engine = std::make_shared<ScriptedEngine>();
    // The scripted engine refuses the submission with this server reply.
    if (ending == u"refuse")
        engine->sendFailures = { u"550 No"_qs };
    store.setEngineFactory([engine](const QString &, MailStore &) { return engine; });

    writeFile(m_dir->filePath(u"a.txt"_qs), "a");
    const auto attachment = std::get<Attachment>(AttachmentStaging::stageNow(m_dir->filePath(u"a.txt"_qs), m_outgoing));
    // A record pointing outside the Outgoing folder never deletes that file.
    Attachment outside;
    outside.localPath = m_dir->filePath(u"a.txt"_qs);
    OutgoingMessage message;
    // "gone" names no account, so the message has no engine to send it.
    message.accountID = ending == u"orphan" ? u"gone"_qs : u"work"_qs;
    message.from = MailAddress { QString(), u"noor@work.example"_qs };
    message.to = { MailAddress { QString(), u"ann@team.example"_qs } };
    message.attachments = { attachment, outside };
    store.enqueue(message, false);
    if (ending == u"cancel" || ending == u"reopen")
        store.outbox().cancel(message.id, ending == u"reopen");
    else
        clock->advance(11);

    QCOMPARE(QFile::exists(*attachment.localPath), kept);
    // The outside copy must survive every ending, because only files in the Outgoing folder are
    // removed.
    QVERIFY(QFile::exists(*outside.localPath));
}

// The first store saves a message waiting on a staged copy. Stray prefixed files are then added,
// and the restarted store must remove exactly the files that no saved message refers to.
void tst_AttachmentStaging::sweepOnStart()
{
    writeFile(m_dir->filePath(u"a.txt"_qs), "a");
    Attachment waiting;
    {
        MailStore store(m_dir->path());
        store.removeDemo();
        store.setAccounts({ StoreFixtures::account(u"work"_qs, u"noor@work.example"_qs) });
        waiting = std::get<Attachment>(AttachmentStaging::stageNow(m_dir->filePath(u"a.txt"_qs), m_outgoing));
        OutgoingMessage message;
        message.accountID = u"work"_qs;
        // A send time far ahead, so the message is still in the outgoing list when the store
        // restarts.
        message.sendAt = 4'000'000'000;
        message.attachments = { waiting };
        store.enqueue(message, true);
        // Writes the state now, before the store is destroyed at the end of the block.
        store.saveNow();
    }
    // Left by a message that went while the program was stopping, and by a crash while zipping.
    writeFile(m_outgoing + u"/0A1B2C3D-sent.pdf"_qs, "p");
    writeFile(m_outgoing + u"/0A1B2C3E-Photos.zip"_qs, "partial");

    // Constructing the store does the sweep; nothing else is called before the check.
    MailStore restarted(m_dir->path());
    QCOMPARE(QDir(m_outgoing).entryList(QDir::Files), QStringList { QFileInfo(*waiting.localPath).fileName() });
    QCOMPARE(restarted.outgoing().size(), 1);
    // The sweep touches only the Outgoing folder, never the source that was attached.
    QVERIFY(QFile::exists(m_dir->filePath(u"a.txt"_qs)));
}

QTEST_MAIN(tst_AttachmentStaging)
#include "tst_AttachmentStaging.moc"
