/*
 * Carries out the reader page's attachment requests: opening a file, or saving a private copy
 * where the user picks. A page message becomes a listed attachment by its position, and a missing
 * local file only raises a toast. Saving goes through the picker and then savePrivately. Opening
 * goes straight to the opener unless isRisky finds the file could run code; then the asker's
 * answer decides. Each path reports its Outcome through the optional done callback, possibly
 * later, once a dialog is answered.
 */
#include "ReaderAttachments.h"

#include "Persistence.h"
#include "ReaderPage.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace {

// Types whose "opening" runs code: programs and libraries, scripts, launchers and installers, pages a
// browser runs from disk, and office documents that carry macros. Subtypes count (a Python 3 script is a
// Python script).
constexpr std::array<QStringView, 29> riskyTypes{
    u"application/x-executable", u"application/x-pie-executable", u"application/x-sharedlib",
    u"application/x-shellscript", u"application/x-desktop", u"application/x-ms-dos-executable",
    u"application/x-msdownload", u"application/x-msi", u"application/x-ms-shortcut", u"application/x-bat",
    u"application/java-archive", u"application/x-java-archive", u"application/vnd.android.package-archive",
    u"application/x-appimage", u"application/vnd.debian.binary-package", u"application/x-rpm",
    u"application/x-perl", u"text/x-python", u"application/x-ruby", u"application/javascript",
    u"text/javascript", u"application/x-powershell", u"text/html", u"application/xhtml+xml",
    u"application/vnd.ms-word.document.macroenabled.12", u"application/vnd.ms-excel.sheet.macroenabled.12",
    u"application/vnd.ms-powerpoint.presentation.macroenabled.12", u"application/hta",
    u"application/x-apple-diskimage"};

// The same by extension, for names the type database does not know or a desktop that ignores it.
constexpr std::array<QStringView, 39> riskyExtensions{
    u"exe", u"com", u"bat", u"cmd", u"msi", u"scr", u"pif", u"cpl", u"vbs", u"vbe", u"js", u"jse", u"wsf",
    u"wsh", u"ps1", u"hta", u"lnk", u"reg", u"sh", u"bash", u"zsh", u"csh", u"py", u"pl", u"rb", u"jar",
    u"desktop", u"appimage", u"run", u"deb", u"rpm", u"apk", u"htm", u"html", u"docm", u"xlsm", u"pptm",
    u"command", u"dmg"};

// Copies in pieces so a large attachment never sits in memory whole.
constexpr qint64 copyChunkBytes = 1 << 20;

bool riskyType(const QMimeType &type)
{
    return type.isValid()
           && std::any_of(riskyTypes.begin(), riskyTypes.end(), [&](QStringView risky) {
                  // A type counts when its name matches a listed one, ignoring case, or when it
                  // inherits one, so subtypes count too. An invalid type never counts.
                  return type.name().compare(risky, Qt::CaseInsensitive) == 0 || type.inherits(risky.toString());
              });
}

bool riskyName(const QString &name)
{
    const QMimeDatabase types;
    // Only the last suffix counts: "invoice.pdf.exe" gives "exe" and is risky.
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (std::find(riskyExtensions.begin(), riskyExtensions.end(), suffix) != riskyExtensions.end())
        return true;
    // A name whose suffix is not listed can still match a risky type through the database's
    // file-name patterns.
    const QList<QMimeType> byName = types.mimeTypesForFileName(name);
    return std::any_of(byName.begin(), byName.end(), riskyType);
}

std::optional<QString> localFile(const Attachment &attachment)
{
    // A missing path, or one that is not a regular file, gives no local file.
    if (!attachment.localPath || !QFileInfo(*attachment.localPath).isFile())
        return std::nullopt;
    return attachment.localPath;
}

} // namespace

ReaderAttachments::ReaderAttachments(Opener opener, Asker asker, SavePicker picker, Toaster toaster)
    : m_opener(std::move(opener))
    , m_asker(std::move(asker))
    , m_picker(std::move(picker))
    , m_toaster(std::move(toaster))
{
}

bool ReaderAttachments::handle(const MessageBody &body, const ReaderPageMessage &message, Done done) const
{
    const double index = message.number(u"i");
    const QList<Attachment> listed = ReaderPage::listedAttachments(body);
    // The position must be a whole number in range. With 3 listed attachments, 0, 1 and 2 pass,
    // while 1.5, -1 and 3 return false.
    if (index != std::floor(index) || index < 0 || index >= double(listed.size()))
        return false;
    handle(listed.at(qsizetype(index)), message.act, std::move(done));
    // True means the request was taken; its outcome may come later through done.
    return true;
}

void ReaderAttachments::handle(const Attachment &attachment, const QString &act, Done done) const
{
    // done is optional: finish calls it only when it is set, and finish is copied into dialog
    // callbacks that may run after this returns.
    const auto finish = [done = std::move(done)](Outcome outcome) {
        if (done)
            done(outcome);
    };
    const std::optional<QString> file = localFile(attachment);
    if (!file) {
        m_toaster(u"This is a sample attachment"_qs, u"attachment-02"_qs, 2);
        finish(Outcome::missing);
        return;
    }
    if (act == u"attsave") {
        m_picker(proposedName(attachment), [source = *file, finish](const QString &destination) {
            // An empty destination from the picker means the dialog was closed.
            if (destination.isEmpty())
                finish(Outcome::cancelled);
            else
                finish(savePrivately(source, destination) ? Outcome::saved : Outcome::failed);
        });
        return;
    }
    // Every act other than "attsave" opens the file.
    const QUrl url = QUrl::fromLocalFile(*file);
    if (!isRisky(attachment)) {
        m_opener(url);
        finish(Outcome::opened);
        return;
    }
    // The safe name: controls such as a right-to-left override could show "exe" as "pdf" in the question.
    m_asker(proposedName(attachment), [opener = m_opener, url, finish](bool agreed) {
        if (agreed)
            opener(url);
        finish(agreed ? Outcome::opened : Outcome::cancelled);
    });
}

bool ReaderAttachments::isRisky(const Attachment &attachment)
{
    const QMimeDatabase types;
    // Any one test is enough. The declared name, the name to be proposed and the declared type
    // come first. When the file is on disk, its execute permission, its path name and the type
    // sniffed from its content follow.
    if (riskyName(attachment.filename) || riskyName(proposedName(attachment))
        || riskyType(types.mimeTypeForName(attachment.mimeType.toLower())))
        return true;
    const std::optional<QString> file = localFile(attachment);
    return file
           && (QFileInfo(*file).isExecutable() || riskyName(*file)
               || riskyType(types.mimeTypeForFile(*file, QMimeDatabase::MatchContent)));
}

QString ReaderAttachments::proposedName(const Attachment &attachment)
{
    return Persistence::fileName(attachment.filename, {});
}

bool ReaderAttachments::savePrivately(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return false;
    // Written beside the destination (created 0600, removed on failure) and renamed over it: the dialog
    // has asked about replacing, and a reader never sees half a file.
    const QFileInfo target(destination);
    // The hidden temporary file sits in the destination's directory, so the rename stays on one
    // file system: "/dir/a.pdf" gives "/dir/.a.pdf.XXXXXX" with the X's filled in.
    QTemporaryFile out(target.absolutePath() + u"/."_qs + target.fileName() + u".XXXXXX"_qs);
    if (!out.open())
        return false;
    bool written = true;
    // An empty read before the end means a read error, which stops the copy.
    while (written && !in.atEnd()) {
        const QByteArray chunk = in.read(copyChunkBytes);
        written = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    // fsync puts the data on disk before the rename, so the destination is replaced only by a
    // complete file.
    written = written && in.error() == QFileDevice::NoError && out.flush() && ::fsync(out.handle()) == 0
              && out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
              && ::rename(QFile::encodeName(out.fileName()).constData(),
                          QFile::encodeName(target.absoluteFilePath()).constData())
                     == 0;
    // On failure QTemporaryFile removes the temporary file when out goes out of scope; after a
    // successful rename that removal is turned off.
    if (written)
        out.setAutoRemove(false);
    return written;
}
