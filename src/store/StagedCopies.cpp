/*
 * Deletes staged attachment copies, either those of given attachments or every file no outgoing
 * message still refers to, touching only files directly inside the Outgoing folder.
 */
#include "StagedCopies.h"

#include "StoreLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The path's canonical form when it names a file directly inside `outgoing`; empty otherwise.
QString insideFolder(const QString &path, const QString &outgoing)
{
    const QFileInfo info(path);
    // Symbolic links and directories are refused, so a saved path cannot lead a removal outside
    // the folder.
    if (!info.exists() || info.isSymLink() || !info.isFile())
        return {};
    const QString canonical = info.canonicalFilePath();
    // Comparing the parent of the canonical path rejects files in subfolders and paths that merely
    // spell the folder differently.
    return QFileInfo(canonical).absolutePath() == outgoing ? canonical : QString();
}

} // namespace

namespace StagedCopies {

QString folder(const QString &root)
{
    return root + u"/Outgoing"_qs;
}

void remove(const QList<Attachment> &attachments, const QString &root)
{
    // A missing Outgoing folder has no canonical path, so there is nothing to remove.
    const QString outgoing = QFileInfo(folder(root)).canonicalFilePath();
    if (outgoing.isEmpty())
        return;
    for (const Attachment &attachment : attachments) {
        const QString path = insideFolder(attachment.localPath.value_or(QString()), outgoing);
        if (!path.isEmpty() && !QFile::remove(path))
            qCWarning(lcStore) << "could not remove the staged copy of attachment" << attachment.id;
    }
}

void sweep(const QList<OutgoingMessage> &outgoing, const QString &root)
{
    const QString staging = QFileInfo(folder(root)).canonicalFilePath();
    if (staging.isEmpty())
        return;
    // Kept paths are canonical so they compare equal to the folder listing below.
    QSet<QString> kept;
    for (const OutgoingMessage &message : outgoing) {
        for (const Attachment &attachment : message.attachments) {
            if (const QString path = insideFolder(attachment.localPath.value_or(QString()), staging); !path.isEmpty())
                kept.insert(path);
        }
    }
    const QFileInfoList files = QDir(staging).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files) {
        // A link is removed as itself and never resolved, so its target is left alone and the link
        // never matches a kept path.
        const QString path = file.isSymLink() ? file.absoluteFilePath() : file.canonicalFilePath();
        if (!kept.contains(path) && !QFile::remove(path))
            qCWarning(lcStore) << "could not remove a stray staged copy";
    }
}

}
