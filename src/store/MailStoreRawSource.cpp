// The raw source of a message, for saving it as a file.

#include "MailStore.h"

std::optional<QByteArray> MailStore::rawSource(const QString &id)
{
    // A download just finished may still sit in the writer's queue.
    m_persistence->flush();
    return m_persistence->loadRaw(id);
}
