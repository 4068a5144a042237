#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

// What tells a rewritten file from one left alone: a write replaces the file by a new one, with its own
// inode number and modification time. A missing file reads as all zeros.
struct FileStamp {
    quint64 inode = 0;
    qint64 modifiedNanoseconds = 0;

    static FileStamp of(const QString &path)
    {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return {};
        return {quint64(info.st_ino), qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
    }

    bool operator==(const FileStamp &) const = default;
};
