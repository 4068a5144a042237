#pragma once

#include "LocalMeta.h"

#include "MessageSummary.h"
#include "MessageTable.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>

// The state of messages kept only on this computer: the entries by meta key, mirrored into the summaries
// of every copy of the same mail in the account, and the ids of placeholders waiting for their server copy.
//
// Invariants:
// - an entry is keyed by the account id and the Message-ID (the message's id when it has none): the copies
//   of one mail in an account share it, the same mail in another account never does;
// - the mirror rule: labels, pin and snooze always follow the entry (an absent snooze clears the summary's);
//   needs-reply and tab only where the user chose one;
// - an entry a change makes starts from the labels, pin and snooze of the message it was asked for;
// - a change edits each listed message as given, never widened to its conversation, reaches every other
//   copy of the same mail in the account, and asks for one save, also when no id was found;
// - an entry is never removed by a change, even one back to the absent-entry values;
// - the part never writes the message table: each summary it changes goes back through the outlet;
// - its own state is told by field: a setter only on a real change, a change once per message found, and a
//   placeholder on each joining and on a real leaving.
class LocalState {
public:
    enum class Field { entries, pendingIDs, count };
    using Change = std::function<void(LocalMeta &, MessageSummary &)>;

    // What the part reads of the store; outlives the part.
    struct Source {
        const MessageTable &messages;
    };
    // What the part has the store do, and the copies it finds through the store's index.
    struct Outlet {
        std::function<void(Field)> changed;
        // The ids of the messages of the account holding the Message-ID.
        std::function<QList<QString>(const QString &accountID, const QString &messageID)> copies;
        // One summary changed, so the store's caches follow.
        std::function<void(const MessageSummary &message)> put;
        std::function<void()> save;
    };

    LocalState(Source source, Outlet outlet);
    LocalState(const LocalState &) = delete;
    LocalState &operator=(const LocalState &) = delete;

    // Account id, "|" and the Message-ID, or the message's id when it has none.
    static QString key(const MessageSummary &message);
    // The mirror rule itself.
    static void mirror(const LocalMeta &meta, MessageSummary &message);

    const QMap<QString, LocalMeta> &entries() const { return m_entries; }
    void setEntries(QMap<QString, LocalMeta> value);
    // The entry stored under the message's key, or the absent-entry values. Creates nothing.
    LocalMeta entry(const MessageSummary &message) const;
    // Brings the summary's mirror fields in line with its entry; without an entry it stays as it is.
    void apply(MessageSummary &message) const;
    // `change` edits each listed message's entry and summary; see the invariants.
    void update(const QList<QString> &ids, const Change &change);
    // Clears the snooze of exactly these messages (and their copies), nothing else.
    void unsnooze(const QList<QString> &ids);
    // Clears snoozes that ran out while nothing ran, asking for no save: every start finds them ended and
    // clears them again, so a start that changed nothing else writes nothing.
    void clearEndedSnoozes(const QList<QString> &ids);

    // Placeholders shown until their server copy arrives.
    const QSet<QString> &pendingIDs() const { return m_pendingIDs; }
    void setPendingIDs(QSet<QString> value);
    void setPending(const QString &id, bool pending);

private:
    // `update` without the save.
    void put(const QList<QString> &ids, const Change &change);

    Source m_source;
    Outlet m_outlet;
    QMap<QString, LocalMeta> m_entries;
    QSet<QString> m_pendingIDs;
};
