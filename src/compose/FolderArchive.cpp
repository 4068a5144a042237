#include "FolderArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <zip.h>

namespace FolderArchive {

QStringList entries(const QString &folder)
{
    const QDir base(folder);
    const QString top = base.dirName();
    QStringList names { top + u'/' };
    QDirIterator it(folder, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
        QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() || (!info.isDir() && !info.isFile()))
            continue;
        found.append(top + u'/' + base.relativeFilePath(info.filePath()) + (info.isDir() ? u"/"_qs : QString()));
    }
    found.sort();
    return names + found;
}

std::optional<QString> write(const QString &folder, const QStringList &entries, const QString &archive)
{
    const QString name = QDir(folder).dirName();
    const QString failure = u"Couldn't compress the folder “"_qs + name + u"”."_qs;
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!zip)
        return failure;
    const QDir parent = QFileInfo(folder).dir();
    bool added = true;
    for (const QString &entry : entries) {
        const QByteArray entryName = entry.toUtf8();
        if (entry.endsWith(u'/')) {
            added = zip_dir_add(zip, entryName.constData(), ZIP_FL_ENC_UTF_8) >= 0;
        } else {
            // The file is read when the archive is closed; a file gone or unreadable by then fails the close.
            const QByteArray path = QFile::encodeName(parent.filePath(entry));
            // A length of -1: to the end of the file.
            zip_source_t *source = zip_source_file(zip, path.constData(), 0, -1);
            added = source && zip_file_add(zip, entryName.constData(), source, ZIP_FL_ENC_UTF_8) >= 0;
            if (source && !added)
                zip_source_free(source);
        }
        if (!added)
            break;
    }
    const bool closed = added && zip_close(zip) == 0;
    if (!closed)
        zip_discard(zip);
    // zip_close names its temporary file with OpenSSL's generator, which keeps state per thread. A pool
    // thread would give it back only when it ends, which may come after the process's exit has taken
    // OpenSSL down: the state is given back here instead.
    OPENSSL_thread_stop();
    if (!closed) {
        QFile::remove(archive);
        return failure;
    }
    return std::nullopt;
}

}
