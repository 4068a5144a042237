/*
 * Creates folders and files that only their owner can read or write, through POSIX mkdir, stat and
 * chmod, narrowing any that already exist with wider permissions.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace PrivateFiles {

bool makeFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    if (!info.exists()) {
        const QString parent = info.path();
        // Missing parents are made first by recursion; the comparison stops at the top of the
        // path, where the parent of a path is the path itself.
        if (parent != clean && !QFileInfo(parent).isDir() && !makeFolder(parent))
            return false;
        // A failed mkdir is accepted when the folder exists anyway, for instance when it was
        // created meanwhile.
        if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && !QFileInfo(clean).isDir())
            return false;
    }
    struct stat status {};
    const QByteArray native = QFile::encodeName(clean);
    if (::stat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    // Only the group and other bits are cleared; the owner's bits stay as they were.
    if ((status.st_mode & 0077) != 0)
        ::chmod(native.constData(), status.st_mode & 0700);
    return true;
}

bool open(QFile &file, QIODevice::OpenMode mode)
{
    if (!file.open(mode, fileMode))
        return false;
    // Creation applies the mode; an existing file keeps the one it had.
    if ((file.permissions() & ~(fileMode | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(fileMode);
    return true;
}

} // namespace PrivateFiles
