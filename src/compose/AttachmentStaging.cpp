#include "AttachmentStaging.h"

#include "FolderArchive.h"
#include "MimeTypes.h"
#include "Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace {

// Every staging draws a fresh prefix, so the same file attached twice gives two copies.
QString stagedName(const QString &name)
{
    return Uuid::make().left(8) + u'-' + name;
}

} // namespace

namespace AttachmentStaging {

QFuture<Staged> onWorker(const QString &path, const QString &outgoingFolder)
{
    return QtConcurrent::run([path, outgoingFolder] { return stageNow(path, outgoingFolder); });
}

Staged stageNow(const QString &path, const QString &outgoingFolder)
{
    const QFileInfo source(path);
    if (!source.exists())
        return QString();
    QDir().mkpath(outgoingFolder);
    const QDir staging(outgoingFolder);
    QString staged;
    if (source.isDir()) {
        // The archive is itself the staged copy: a second copy of a file made a moment ago adds nothing.
        staged = staging.filePath(stagedName(source.fileName() + u".zip"_qs));
        const QString folder = source.absoluteFilePath();
        if (const std::optional<QString> error = FolderArchive::write(folder, FolderArchive::entries(folder), staged))
            return *error;
    } else {
        staged = staging.filePath(stagedName(source.fileName()));
        if (!QFile::copy(source.absoluteFilePath(), staged))
            return QString();
    }
    const QFileInfo copy(staged);
    Attachment attachment;
    attachment.filename = source.isDir() ? copy.fileName() : source.fileName();
    attachment.mimeType = MimeTypes::forExtension(copy.suffix());
    attachment.size = copy.size();
    attachment.localPath = copy.absoluteFilePath();
    return attachment;
}

QCoro::Task<Staged> stage(QString path, QString outgoingFolder)
{
    // The worker starts outside the coroutine: with the capturing lambda in its body, g++ 12 freed the
    // parameters' strings twice (seen under valgrind).
    QFuture<Staged> staging = onWorker(path, outgoingFolder);
    Staged staged = co_await staging;
    co_return staged;
}

}
