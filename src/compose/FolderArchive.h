#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A ZIP archive of a folder, the folder itself as its top entry.
namespace FolderArchive {

// The folder's subfolders and regular files as archive entry names ("Photos/", "Photos/a.jpg"), in a fixed
// order. Symbolic links and special files are left out: a link could pull in files from outside the folder.
QStringList entries(const QString &folder);
// Writes `entries` of `folder` (as entries() names them) into a new archive at `archive`. The error sentence
// when the archive could not be written whole; then no archive is left behind.
std::optional<QString> write(const QString &folder, const QStringList &entries, const QString &archive);

}
