#pragma once

#include <QFile>
#include <QString>

// Folders and files that hold mail: readable by their owner alone. `QDir::mkpath` and `QFile::open`
// follow the umask (usually 0755 and 0644), which leaves mail readable by every local user.
namespace PrivateFiles {

inline constexpr QFileDevice::Permissions fileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes `path` and its missing parents with mode 0700, and narrows `path` itself to 0700 when it
// already existed with a wider mode. False when it is not a folder afterwards.
bool makeFolder(const QString &path);
// Opens `file` with `mode`; a file it creates gets 0600, and one that existed is narrowed to 0600.
bool open(QFile &file, QIODevice::OpenMode mode);

} // namespace PrivateFiles
