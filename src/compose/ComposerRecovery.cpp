/*
 * Keeps one private recovery file per open composer, in step with the registry. The constructor
 * watches every model already open and each one opened later, and a registry close removes that
 * composer's file. Each change reschedules a write on the store clock writeDelay seconds later,
 * and only the last change's wake-up survives. Writes and removals go to the persistence queue.
 * m_written records which ids have a file, so removal skips ids that never wrote one.
 * reopenLeftovers turns each readable file into a new draft composer, queues that composer's own
 * copy, then deletes the old file.
 */
#include "ComposerRecovery.h"

#include "ComposerModel.h"
#include "ComposerRegistry.h"
#include "JsonCodec.h"
#include "MailStore.h"
#include "Persistence.h"
#include "PrivateFiles.h"
#include "StoreLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

ComposerRecovery::ComposerRecovery(ComposerRegistry &registry, MailStore &store, QObject *parent)
    : QObject(parent), m_registry(&registry), m_store(store)
{
    for (const QString &id : registry.models().keys())
        watch(id);
    connect(&registry, &ComposerRegistry::opened, this, &ComposerRecovery::watch);
    connect(&registry, &ComposerRegistry::closed, this, &ComposerRecovery::remove);
}

ComposerRecovery::~ComposerRecovery() = default;

QString ComposerRecovery::folder(const QString &root) { return root + u"/Recovery"_qs; }

QString ComposerRecovery::path(const QString &id) const
{
    return folder(m_store.persistence().root()) + u'/' + Persistence::key(id) + u".json"_qs;
}

void ComposerRecovery::watch(const QString &id)
{
    const std::shared_ptr<ComposerModel> model = m_registry ? m_registry->model(id) : nullptr;
    if (!model)
        return;
    connect(model.get(), &ComposerModel::changed, this, [this, id] {
        // Inserting under the same id drops the previous wake-up and so cancels its write.
        m_pending.insert(id, m_store.clock().after(writeDelay, [this, id] { write(id); }));
    });
}

void ComposerRecovery::write(const QString &id)
{
    m_pending.remove(id);
    const std::shared_ptr<ComposerModel> model = m_registry ? m_registry->model(id) : nullptr;
    // A vanished or closing composer writes nothing; its file, if any, goes when the registry
    // emits closed.
    if (!model || model->closing())
        return;
    // A composer with nothing worth keeping deletes any earlier copy instead of writing an empty
    // one.
    if (!model->hasContent()) {
        remove(id);
        return;
    }
    const std::optional<QByteArray> bytes = JsonCodec::encode(model->recoveryCopy());
    if (!bytes)
        return;
    // Recorded before the file exists, so a later remove still queues its deletion behind this
    // write.
    m_written.insert(id);
    Persistence *persistence = &m_store.persistence();
    const QString target = path(id);
    // The path and bytes are captured by value, because the job runs later on the persistence
    // queue.
    persistence->queue().submit([persistence, target, bytes = *bytes] {
        if (PrivateFiles::makeFolder(QFileInfo(target).path()))
            persistence->writeFile(target, bytes);
    });
}

void ComposerRecovery::remove(const QString &id)
{
    m_pending.remove(id);
    if (!m_written.remove(id))
        return;
    m_store.persistence().queue().submit([target = path(id)] { QFile::remove(target); });
}

void ComposerRecovery::writeAll()
{
    // keys() copies the ids first, since write removes entries from m_pending during the loop.
    for (const QString &id : m_pending.keys())
        write(id);
}

void ComposerRecovery::reopenLeftovers()
{
    if (!m_registry)
        return;
    const QDir dir(folder(m_store.persistence().root()));
    // Sorted by name, so leftovers reopen in a fixed order.
    for (const QString &name : dir.entryList({u"*.json"_qs}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString error;
        const std::optional<OutgoingMessage> message = JsonCodec::decode<OutgoingMessage>(file.readAll(), &error);
        file.close();
        if (!message) {
            // Kept for a person to look at: it may be all that is left of a message.
            qCWarning(lcStore, "Wrenfield: could not read the recovered message %s: %s", qUtf8Printable(name),
                      qUtf8Printable(error));
            continue;
        }
        ComposeRequest request;
        request.kind = ComposeRequest::Kind::draft;
        request.messageID = message->replyToMessageID;
        request.subject = message->subject;
        request.body = message->html;
        request.bodyIsHTML = true;
        // open returns nothing, so the new composer's id is found by comparing the registry's ids
        // before and after.
        const QStringList before = m_registry->models().keys();
        m_registry->open(request, m_store, message);
        for (const QString &id : m_registry->models().keys()) {
            if (!before.contains(id))
                write(id);
        }
        // Queued after the new composer's write, so the old file goes only once its replacement is
        // on the queue.
        m_store.persistence().queue().submit([leftover = file.fileName()] { QFile::remove(leftover); });
    }
}
