/*
 * Lays out a data folder under the earlier name inside a fresh temporary directory, writes an
 * attachment file by hand, and saves a message body that points to it through Persistence. It then
 * calls Persistence::migratedRoot and reloads the body and the attachment bytes from the folder it
 * returns. Each Persistence object lives in its own block, so it is destroyed before the next step
 * touches the folders. The temporary tree is removed after the checks and on the setup-failure
 * path.
 */
#include "DeepTest.h"

#include "Persistence.h"
#include "Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// A data folder under the earlier product name moves to the current name on the next start, a saved
// body and its attachment still open from the moved folder, and a second start leaves it alone.
void DeepTest::storageUpgrade()
{
    header(u"\nStorage upgrade"_qs);

    // A new UUID under the temp directory keeps runs apart and means no earlier folder can be
    // present.
    const QString base = QDir(QDir::tempPath()).filePath(Uuid::make());
    const QString oldRoot = QDir(base).filePath(u"Ferncote"_qs);
    const auto cleanUp = [&] { QDir(base).removeRecursively(); };

    const QByteArray content = QByteArrayLiteral("saved attachment");
    QString attachmentPath;
    {
        Persistence old(oldRoot);
        // The attachment is written under Attachments/<key of the message>, and its absolute path
        // is stored in localPath. The reload then has to find it at its place inside the moved
        // folder.
        const QString folder = oldRoot + u"/Attachments/"_qs + Persistence::key(u"message"_qs);
        QDir().mkpath(folder);
        attachmentPath = folder + u'/' + Persistence::fileName(u"file.txt"_qs, {});
        QFile file(attachmentPath);
        // An open failure or a short write both abort the test: the setup is reported as failed
        // and the temp tree is removed.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            setupFailed(u"Set up an existing mail directory"_qs, file.errorString());
            cleanUp();
            return;
        }
        file.close();

        Attachment attachment;
        attachment.id = Uuid::make();
        attachment.filename = u"file.txt"_qs;
        attachment.mimeType = u"text/plain"_qs;
        attachment.size = content.size();
        attachment.localPath = attachmentPath;
        MessageBody body;
        body.text = u"Saved body"_qs;
        body.attachments = {attachment};
        old.saveBody(body, u"message"_qs);
        // Flushed before the block ends, so the saved body is on disk before migratedRoot moves
        // the folder.
        old.flush();
    }

    // Called with the base directory, not the old folder, and expected to return the folder under
    // the current name.
    const QString newRoot = Persistence::migratedRoot(base);
    std::optional<MessageBody> loaded;
    QByteArray bytes;
    {
        Persistence moved(newRoot);
        loaded = moved.loadBody(u"message"_qs);
        // Each link in the chain is optional. If any is missing, bytes stays empty and the
        // attachment check fails.
        if (loaded && !loaded->attachments.isEmpty() && loaded->attachments.first().localPath) {
            QFile file(*loaded->attachments.first().localPath);
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
    }
    check(u"Existing mail moves into the renamed directory"_qs,
          QFileInfo(newRoot).fileName() == u"Wrenfield" && !QFileInfo::exists(oldRoot));
    check(u"Saved attachments still open at their new paths"_qs,
          loaded && loaded->text == u"Saved body" && bytes == content);
    // A second call after the move must return the same path rather than move or create anything
    // again.
    check(u"A second launch reuses the migrated directory"_qs, Persistence::migratedRoot(base) == newRoot);
    cleanUp();
}
