/*
 * Tests how the reader judges an attachment risky, and how it opens, previews, saves or refuses
 * attachments against a fake desktop. Desktop builds a ReaderAttachments from four callbacks. They
 * record each opened URL, each risk question, each save-dialog proposal and each toast, and they
 * answer at once with the agree flag and destination. written stores fixture bytes in the shared
 * temporary directory and returns an Attachment that points at them. message builds the page
 * message that names an attachment by act and position, and each _data table feeds the slot of the
 * same name.
 */
#include "ReaderAttachments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Outcome = ReaderAttachments::Outcome;
// Lets Outcome serve as a QTest data column and a QFETCH value, as open_data and open need.
Q_DECLARE_METATYPE(Outcome)

namespace {

// Sixty-four bytes, 7 of header and 57 zeros, that begin with the ELF magic; the "program renamed
// as a document" row expects content like this to be flagged even under a .pdf name and a PDF
// type.
const QByteArray elfHeader = QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(57, '\0');

// Records what the reader asked of the desktop; the asker and the save dialog answer as set.
struct Desktop {
    // Each URL the reader asked the desktop to open, in order.
    QList<QUrl> opened;
    // Names shown in the risk question; the tests compare this list exactly, so an unexpected
    // question fails them.
    QStringList asked;
    // Names offered to the save dialog as the proposed file name.
    QStringList proposed;
    // Each toast as text|icon|seconds, so one string comparison checks all three parts.
    QStringList toasts;
    // The answer given to every risk question.
    bool agree = false;
    // The path the save dialog hands back.
    QString destination;

    // A fresh ReaderAttachments on every call; the callbacks capture this, so the returned object
    // must not outlive the Desktop.
    ReaderAttachments attachments()
    {
        return ReaderAttachments([this](const QUrl &url) { opened.append(url); },
                                 [this](const QString &name, const std::function<void(bool)> &answer) {
                                     asked.append(name);
                                     // Answers synchronously, which is what lets handle read the
                                     // outcome straight after the call.
                                     answer(agree);
                                 },
                                 [this](const QString &name, const std::function<void(const QString &)> &chosen) {
                                     proposed.append(name);
                                     chosen(destination);
                                 },
                                 [this](const QString &text, const QString &icon, double seconds) {
                                     toasts.append(u"%1|%2|%3"_qs.arg(text, icon).arg(seconds));
                                 });
    }

    // The desktop answers at once, so the outcome is known on return.
    std::optional<Outcome> handle(const Attachment &attachment, const QString &act)
    {
        // Stays nullopt if the reader never reports an outcome.
        std::optional<Outcome> outcome;
        attachments().handle(attachment, act, [&](Outcome o) { outcome = o; });
        return outcome;
    }
};

// Writes bytes to a new file and describes it as an attachment called name; the run aborts if the
// fixture cannot be written, because every check depends on the file being on disk.
Attachment written(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes,
                   const QString &mimeType = u"application/octet-stream"_qs)
{
    Attachment attachment;
    attachment.filename = name;
    attachment.mimeType = mimeType;
    // The size comes from the bytes actually written, so it matches the file.
    attachment.size = bytes.size();
    // Stored as the store stores it: under a safe name of its own.
    const QString path = dir.filePath(u"stored-"_qs + QString::number(qHash(name)));
    QFile file(path);
    // A short write is treated as a failure, the same as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture file");
    attachment.localPath = path;
    return attachment;
}

// Builds the message a click on an attachment sends: the act, token m0 and position i. The index
// is any JSON value, so position tests can pass negative or fractional numbers. from() is
// dereferenced unchecked, so the object must parse.
ReaderPageMessage message(const QString &act, const QJsonValue &index)
{
    return *ReaderPageMessage::from(QJsonObject{{u"act"_qs, act}, {u"id"_qs, u"m0"_qs}, {u"i"_qs, index}});
}

} // namespace

// Each slot writes its fixtures into m_dir and builds its own Desktop, so rows share no recorded
// calls.
class tst_ReaderAttachments : public QObject
{
    Q_OBJECT

private slots:
    void risky_data();
    void risky();
    void open_data();
    void open();
    void withoutFile_data();
    void withoutFile();
    void save();
    void saveFailures_data();
    void saveFailures();
    void position_data();
    void position();

private:
    // Lives as long as the test object, so fixture files stay until the run ends; the same name in
    // two rows maps to the same stored path.
    QTemporaryDir m_dir;
};

// Each risky row isolates one signal: a dangerous extension in any case or as the last of several,
// a declared script type, program or script content, the owner execute bit, or a right-to-left
// override hiding the real extension.
void tst_ReaderAttachments::risky_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("risky");
    // Starts with %PDF-1.4, so the content agrees with the declared document type.
    const QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n";
    // Harmless prose; rows using it are judged by name, declared type or permission alone.
    const QByteArray text = "Minutes of the meeting\n";
    QTest::newRow("document") << u"report.pdf"_qs << u"application/pdf"_qs << pdf << false << false;
    QTest::newRow("picture") << u"photo.jpg"_qs << u"image/jpeg"_qs << QByteArray("\xff\xd8\xff\xe0") << false << false;
    QTest::newRow("text") << u"notes.txt"_qs << u"text/plain"_qs << text << false << false;
    QTest::newRow("archive") << u"photos.zip"_qs << u"application/zip"_qs << QByteArray("PK\x03\x04") << false << false;
    QTest::newRow("windows program") << u"setup.exe"_qs << u"application/octet-stream"_qs << text << false << true;
    // Only the last extension counts: a .pdf before .exe does not make it a document, even with a
    // PDF type.
    QTest::newRow("double extension") << u"invoice.pdf.exe"_qs << u"application/pdf"_qs << text << false << true;
    QTest::newRow("upper-case extension") << u"Budget.XLSM"_qs << u"application/octet-stream"_qs << text << false
                                          << true;
    QTest::newRow("shell script") << u"install.sh"_qs << u"text/plain"_qs << text << false << true;
    QTest::newRow("desktop entry") << u"Photos.desktop"_qs << u"text/plain"_qs << text << false << true;
    QTest::newRow("java archive") << u"tool.jar"_qs << u"application/octet-stream"_qs << text << false << true;
    QTest::newRow("page run from disk") << u"statement.html"_qs << u"text/html"_qs << text << false << true;
    QTest::newRow("declared script type") << u"notes"_qs << u"application/x-shellscript"_qs << text << false << true;
    // The name has no extension, so the declared text subtype alone decides this row.
    QTest::newRow("declared subtype of a script") << u"notes"_qs << u"text/x-python3"_qs << text << false << true;
    QTest::newRow("program renamed as a document") << u"invoice.pdf"_qs << u"application/pdf"_qs << elfHeader
                                                   << false << true;
    // Shebang content under a plain-text type and no extension, so only the content can mark it.
    QTest::newRow("script without an extension") << u"readme"_qs << u"text/plain"_qs
                                                 << QByteArray("#!/bin/sh\nrm -rf ~\n") << false << true;
    // The bytes are harmless; only the execute bit that risky() sets makes this row risky.
    QTest::newRow("executable file") << u"data.bin"_qs << u"application/octet-stream"_qs << text << true << true;
    // U+202E shows "install\u202Egnp.sh" as "installhs.png".
    QTest::newRow("disguised by a right-to-left override")
        << u"install\u202Egnp.sh"_qs << u"image/png"_qs << text << false << true;
}

// Writes the fixture, makes it owner-executable when the row asks, then compares isRisky with the
// expected verdict.
void tst_ReaderAttachments::risky()
{
    QFETCH(QString, name);
    QFETCH(QString, mimeType);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, executable);
    QFETCH(bool, risky);
    Attachment attachment = written(m_dir, name, bytes, mimeType);
    // setPermissions replaces the whole mode, leaving just owner read, write and execute.
    if (executable)
        QVERIFY(QFile::setPermissions(*attachment.localPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(ReaderAttachments::isRisky(attachment), risky);
}

// att opens and attql previews. Both ask before a risky file and neither asks about a safe one,
// and a declined question ends as cancelled with nothing opened.
void tst_ReaderAttachments::open_data()
{
    QTest::addColumn<QString>("act");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("open a document") << u"att"_qs << u"report.pdf"_qs << false << QStringList() << Outcome::opened;
    QTest::newRow("preview a document") << u"attql"_qs << u"report.pdf"_qs << false << QStringList()
                                        << Outcome::opened;
    QTest::newRow("open a program, declined") << u"att"_qs << u"setup.exe"_qs << false
                                              << QStringList{u"setup.exe"_qs} << Outcome::cancelled;
    QTest::newRow("open a program, agreed") << u"att"_qs << u"setup.exe"_qs << true << QStringList{u"setup.exe"_qs}
                                            << Outcome::opened;
    QTest::newRow("preview a program, declined") << u"attql"_qs << u"setup.exe"_qs << false
                                                 << QStringList{u"setup.exe"_qs} << Outcome::cancelled;
    // The question shows the name without the override, so it reads as the script it is.
    QTest::newRow("question shows the real name") << u"att"_qs << u"install\u202Egnp.sh"_qs << false
                                                  << QStringList{u"installgnp.sh"_qs} << Outcome::cancelled;
}

// Checks the outcome and the exact question list. An opened file must reach the desktop as a file
// URL, and nothing may be proposed for saving or shown as a toast.
void tst_ReaderAttachments::open()
{
    QFETCH(QString, act);
    QFETCH(QString, name);
    QFETCH(bool, agree);
    QFETCH(QStringList, asked);
    QFETCH(Outcome, outcome);
    Desktop desktop;
    desktop.agree = agree;
    // The content is irrelevant; in these rows risk comes from the name.
    const Attachment attachment = written(m_dir, name, "hello");
    QCOMPARE(desktop.handle(attachment, act), outcome);
    QCOMPARE(desktop.asked, asked);
    // One open of the stored copy, not of the attachment's display name, when the outcome is
    // opened, and none otherwise.
    const QList<QUrl> opened = outcome == Outcome::opened ? QList{QUrl::fromLocalFile(*attachment.localPath)}
                                                          : QList<QUrl>();
    QCOMPARE(desktop.opened, opened);
    QVERIFY(desktop.proposed.isEmpty());
    QVERIFY(desktop.toasts.isEmpty());
}

// No local path, a path that does not exist, and a path that is a folder all count as having no
// file.
void tst_ReaderAttachments::withoutFile_data()
{
    QTest::addColumn<QString>("act");
    QTest::addColumn<std::optional<QString>>("localPath");
    QTest::newRow("sample, open") << u"att"_qs << std::optional<QString>();
    QTest::newRow("sample, preview") << u"attql"_qs << std::optional<QString>();
    QTest::newRow("sample, save") << u"attsave"_qs << std::optional<QString>();
    QTest::newRow("download gone") << u"att"_qs << std::optional(m_dir.filePath(u"gone.pdf"_qs));
    QTest::newRow("path is a folder") << u"attsave"_qs << std::optional(m_dir.path());
}

// Every row must end as missing with the sample toast, and with no open, no save dialog and no
// file at the destination.
void tst_ReaderAttachments::withoutFile()
{
    QFETCH(QString, act);
    QFETCH(std::optional<QString>, localPath);
    Desktop desktop;
    // Set so that a save which went ahead would create a file the last check can see.
    desktop.destination = m_dir.filePath(u"never.pdf"_qs);
    Attachment attachment;
    attachment.filename = u"Quarterly.pdf"_qs;
    attachment.localPath = localPath;
    QCOMPARE(desktop.handle(attachment, act), Outcome::missing);
    // The same toast text appears for a sample and for a vanished or folder path.
    QCOMPARE(desktop.toasts, QStringList{u"This is a sample attachment|attachment-02|2"_qs});
    QVERIFY(desktop.opened.isEmpty());
    QVERIFY(desktop.proposed.isEmpty());
    QVERIFY(!QFile::exists(desktop.destination));
}

// Saves a large file whose name tries to climb out of the folder, then checks the proposed name,
// the copied bytes, the 0600 mode and that no stray files are left.
void tst_ReaderAttachments::save()
{
    QTemporaryDir target;
    // 3*1024*1024+17 = 3145745 bytes of x followed by "end", 3145748 in all, so a truncated copy
    // would lose the tail.
    const QByteArray bytes = QByteArray(3 * 1024 * 1024 + 17, 'x') + "end";
    // A name with parent-directory parts and a leading dot; the proposed name must drop both.
    Attachment attachment = written(m_dir, u"../../.bashrc"_qs, bytes);
    // The stored copy is readable by others; the saved one must not be, whatever the umask says.
    QVERIFY(QFile::setPermissions(*attachment.localPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    // With the umask at zero, created files keep every permission bit requested, so the final 0600
    // check shows the reader's own choice; the guard restores the mask on any exit, including a
    // failed comparison.
    const mode_t umaskBefore = ::umask(0);
    const auto restore = qScopeGuard([&] { ::umask(umaskBefore); });

    Desktop desktop;
    QCOMPARE(desktop.handle(attachment, u"attsave"_qs), Outcome::cancelled);
    QCOMPARE(desktop.proposed.size(), 1);
    const QString proposed = desktop.proposed.first();
    // The proposal keeps bashrc but has no slash and no leading dot; it is printed if the check
    // fails.
    QVERIFY2(!proposed.contains(u'/') && !proposed.startsWith(u'.') && proposed.endsWith(u"bashrc"),
             qPrintable(proposed));
    // Nothing may appear in the target folder, not even a hidden temporary file.
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // An existing file the user chose to replace.
    desktop.destination = target.filePath(proposed);
    // Pre-fills the destination with three bytes so the test can see them replaced.
    QFile existing(desktop.destination);
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("old") == 3);
    existing.close();
    QCOMPARE(desktop.handle(attachment, u"attsave"_qs), Outcome::saved);
    QFile saved(desktop.destination);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The whole content replaces "old" rather than being appended to it.
    QCOMPARE(saved.readAll(), bytes);
    struct stat status{};
    QCOMPARE(::stat(QFile::encodeName(desktop.destination).constData(), &status), 0);
    // Only permission bits are compared: the stored copy was readable by others, but the saved
    // file must be owner read and write only.
    QCOMPARE(status.st_mode & 0777, mode_t(0600));
    // Exactly one entry, so the replacement left no temporary or backup file behind.
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{proposed});
    QVERIFY(desktop.opened.isEmpty() && desktop.asked.isEmpty());
}

// One destination sits under a folder that does not exist, and the other names an existing folder.
void tst_ReaderAttachments::saveFailures_data()
{
    QTest::addColumn<QString>("destination");
    QTest::newRow("folder does not exist") << u"missing/report.pdf"_qs;
    QTest::newRow("destination is a folder") << u"taken"_qs;
}

// Each failure must report failed and leave the target folder exactly as before, with taken still
// a folder.
void tst_ReaderAttachments::saveFailures()
{
    QFETCH(QString, destination);
    QTemporaryDir target;
    // Created before the snapshot, so the folder row has something to collide with and the
    // comparison includes it.
    QVERIFY(QDir(target.path()).mkdir(u"taken"_qs));
    const QStringList before = QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    Desktop desktop;
    desktop.destination = target.filePath(destination);
    QCOMPARE(desktop.handle(written(m_dir, u"report.pdf"_qs, "%PDF-1.4"), u"attsave"_qs),
             Outcome::failed);
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QVERIFY(QFileInfo(target.filePath(u"taken"_qs)).isDir());
}

// Positions count only listed parts. The inline part with a content id is skipped and the inline
// one without is kept, so the list reads first.pdf, second.pdf, inline.png.
void tst_ReaderAttachments::position_data()
{
    QTest::addColumn<QJsonValue>("index");
    QTest::addColumn<QString>("opened");
    QTest::newRow("first listed") << QJsonValue(0) << u"first.pdf"_qs;
    // The inline picture the HTML shows by content id is not listed, so position 1 is the third part.
    QTest::newRow("after an inline picture") << QJsonValue(1) << u"second.pdf"_qs;
    QTest::newRow("inline without content id is listed") << QJsonValue(2) << u"inline.png"_qs;
    // Out-of-range, negative and fractional positions name nothing, so handle returns false and
    // opens nothing.
    QTest::newRow("past the end") << QJsonValue(3) << QString();
    QTest::newRow("negative") << QJsonValue(-1) << QString();
    QTest::newRow("fraction") << QJsonValue(0.5) << QString();
}

// Builds a four-part body, sends an att message for the row's position, and checks which file, if
// any, was opened.
void tst_ReaderAttachments::position()
{
    QFETCH(QJsonValue, index);
    QFETCH(QString, opened);
    MessageBody body;
    body.attachments.append(written(m_dir, u"first.pdf"_qs, "1"));
    Attachment picture = written(m_dir, u"logo.png"_qs, "2");
    picture.isInline = true;
    picture.contentID = u"logo@example.com"_qs;
    body.attachments.append(picture);
    body.attachments.append(written(m_dir, u"second.pdf"_qs, "3"));
    Attachment inlineWithoutID = written(m_dir, u"inline.png"_qs, "4");
    inlineWithoutID.isInline = true;
    body.attachments.append(inlineWithoutID);

    Desktop desktop;
    std::optional<Outcome> outcome;
    // The return value tells whether a listed attachment was found; without one the outcome
    // callback is never called.
    const bool listed = desktop.attachments().handle(body, message(u"att"_qs, index), [&](Outcome o) { outcome = o; });
    QCOMPARE(listed, !opened.isEmpty());
    if (opened.isEmpty()) {
        QCOMPARE(outcome, std::nullopt);
        QVERIFY(desktop.opened.isEmpty());
        return;
    }
    QCOMPARE(outcome, Outcome::opened);
    // Looks up the stored path for the expected name, because fixture files are stored under
    // hashed names.
    const auto named = std::find_if(body.attachments.begin(), body.attachments.end(),
                                    [&](const Attachment &a) { return a.filename == opened; });
    QCOMPARE(desktop.opened, QList{QUrl::fromLocalFile(*named->localPath)});
}

// Runs without a GUI application, since nothing here shows a window.
QTEST_GUILESS_MAIN(tst_ReaderAttachments)
#include "tst_ReaderAttachments.moc"
