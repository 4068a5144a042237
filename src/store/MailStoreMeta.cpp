#include "MailStore.h"

LocalMeta MailStore::localMeta(const MessageSummary &message) const
{
    return m_localMetaStore.value(metaKey(message));
}

void MailStore::applyLocalMeta(MessageSummary &message) const
{
    const auto found = m_localMetaStore.constFind(metaKey(message));
    if (found != m_localMetaStore.cend())
        applyMeta(*found, message);
}

void MailStore::applyMeta(const LocalMeta &meta, MessageSummary &message)
{
    message.labelIDs = meta.labels;
    message.pinned = meta.pinned;
    if (meta.needsReply)
        message.needsReply = *meta.needsReply;
    message.snoozedUntil = meta.snoozedUntil;
    if (meta.category)
        message.category = *meta.category;
}

void MailStore::updateMeta(const QList<QString> &ids, const MetaChange &change)
{
    for (const QString &id : ids) {
        const auto found = std::as_const(m_messages).constFind(id);
        if (found == m_messages.cend())
            continue;
        MessageSummary message = *found;
        const QString key = metaKey(message);
        LocalMeta meta = m_localMetaStore.value(key);
        change(meta, message);
        // Kept even when it is back to the absent-entry values: an entry is never removed.
        m_localMetaStore.insert(key, meta);
        announce(Property::localMetaStore);
        setMessage(message);
        if (message.messageID.isEmpty())
            continue;
        // Copies in other folders (and the same mail under a new UID) share the entry; the index finds
        // them without a pass over every message. A copy of the list: setMessage updates the index.
        const QList<QString> copies = messageIndex().copies.value({message.accountID, message.messageID});
        for (const QString &copyID : copies) {
            if (copyID == id)
                continue;
            const auto copy = std::as_const(m_messages).constFind(copyID);
            if (copy == m_messages.cend())
                continue;
            MessageSummary mirrored = *copy;
            applyMeta(meta, mirrored);
            setMessage(mirrored);
        }
    }
    scheduleSave();
}
