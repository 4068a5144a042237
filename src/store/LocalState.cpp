#include "LocalState.h"

#include "Assigned.h"

LocalState::LocalState(Source source, Outlet outlet)
    : m_source(source)
    , m_outlet(std::move(outlet))
{
}

QString LocalState::key(const MessageSummary &message)
{
    return message.accountID + u'|' + (message.messageID.isEmpty() ? message.id : message.messageID);
}

void LocalState::mirror(const LocalMeta &meta, MessageSummary &message)
{
    message.labelIDs = meta.labels;
    message.pinned = meta.pinned;
    if (meta.needsReply)
        message.needsReply = *meta.needsReply;
    message.snoozedUntil = meta.snoozedUntil;
    if (meta.category)
        message.category = *meta.category;
}

namespace {

// A new entry starts from the labels, pin and snooze the message shows (the sample mailbox's come with its
// summaries): started empty, the change would take them from the message's copies, and from the message at
// its next download.
LocalMeta shown(const MessageSummary &message)
{
    LocalMeta meta;
    meta.labels = message.labelIDs;
    meta.pinned = message.pinned;
    meta.snoozedUntil = message.snoozedUntil;
    return meta;
}

} // namespace

void LocalState::setEntries(QMap<QString, LocalMeta> value)
{
    if (assigned(m_entries, std::move(value)))
        m_outlet.changed(Field::entries);
}

LocalMeta LocalState::entry(const MessageSummary &message) const
{
    return m_entries.value(key(message));
}

void LocalState::apply(MessageSummary &message) const
{
    const auto found = m_entries.constFind(key(message));
    if (found != m_entries.cend())
        mirror(*found, message);
}

void LocalState::update(const QList<QString> &ids, const Change &change)
{
    put(ids, change);
    m_outlet.save();
}

void LocalState::put(const QList<QString> &ids, const Change &change)
{
    const MessageTable &messages = m_source.messages;
    for (const QString &id : ids) {
        const auto found = messages.constFind(id);
        if (found == messages.cend())
            continue;
        MessageSummary message = *found;
        const QString key = LocalState::key(message);
        const auto known = m_entries.constFind(key);
        LocalMeta meta = known != m_entries.cend() ? *known : shown(message);
        change(meta, message);
        m_entries.insert(key, meta);
        m_outlet.changed(Field::entries);
        m_outlet.put(message);
        if (message.messageID.isEmpty())
            continue;
        // Copies in other folders (and the same mail under a new UID) share the entry; the store's index finds
        // them without a pass over every message. A list of its own: each put changes the index.
        const QList<QString> copies = m_outlet.copies(message.accountID, message.messageID);
        for (const QString &copyID : copies) {
            if (copyID == id)
                continue;
            const auto copy = messages.constFind(copyID);
            if (copy == messages.cend())
                continue;
            MessageSummary mirrored = *copy;
            mirror(meta, mirrored);
            m_outlet.put(mirrored);
        }
    }
}

void LocalState::setPendingIDs(QSet<QString> value)
{
    if (assigned(m_pendingIDs, std::move(value)))
        m_outlet.changed(Field::pendingIDs);
}

void LocalState::setPending(const QString &id, bool pending)
{
    if (pending)
        m_pendingIDs.insert(id);
    else if (!m_pendingIDs.remove(id))
        return;
    m_outlet.changed(Field::pendingIDs);
}

namespace {

void clearSnooze(LocalMeta &meta, MessageSummary &message)
{
    meta.snoozedUntil.reset();
    message.snoozedUntil.reset();
}

} // namespace

void LocalState::unsnooze(const QList<QString> &ids)
{
    update(ids, clearSnooze);
}

void LocalState::clearEndedSnoozes(const QList<QString> &ids)
{
    put(ids, clearSnooze);
}
