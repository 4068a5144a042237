// Files the user attaches to the composer: staged copies in the Outgoing folder, removed again when the
// attachment is taken off or the composer closes without sending.

#include "ComposerModel.h"
#include "Persistence.h"

#include "AttachmentStaging.h"
#include "MailStore.h"
#include "StagedCopies.h"

void ComposerModel::addFile(const QUrl &url)
{
    addFiles({url});
}

void ComposerModel::addFiles(QList<QUrl> urls)
{
    if (urls.isEmpty())
        return;
    ++m_staging;
    emit changed();
    stageAll(shared_from_this(), std::move(urls));
}

QCoro::Task<void> ComposerModel::stageAll(std::shared_ptr<ComposerModel> self, QList<QUrl> urls)
{
    // One at a time, so the attachments keep the order the user gave.
    for (const QUrl &url : urls) {
        auto staging = AttachmentStaging::stage(url.toLocalFile(), self->outgoingFolder());
        const AttachmentStaging::Staged staged = co_await staging;
        if (const QString *error = std::get_if<QString>(&staged)) {
            if (!error->isEmpty())
                self->setNotice(*error);
            continue;
        }
        const Attachment &attachment = std::get<Attachment>(staged);
        // A composer sent or closed meanwhile has no use for the copy.
        if (self->m_closing)
            StagedCopies::remove({attachment}, self->m_store.persistence().root());
        else
            self->m_attachments.append(attachment);
        emit self->changed();
    }
    --self->m_staging;
    emit self->changed();
}

void ComposerModel::removeAttachment(const QString &id)
{
    QList<Attachment> removed;
    m_attachments.removeIf([&](const Attachment &each) {
        if (each.id != id)
            return false;
        removed.append(each);
        return true;
    });
    if (removed.isEmpty())
        return;
    StagedCopies::remove(removed, m_store.persistence().root());
    emit changed();
}

void ComposerModel::dropStagedCopies()
{
    // A sent message's copies belong to the outbox now.
    if (!m_sent)
        StagedCopies::remove(m_attachments, m_store.persistence().root());
}
