#pragma once

#include "AccountEngine.h"
#include "ListItem.h"

#include "Folder.h"
#include "MessageBody.h"
#include "MessageSummary.h"
#include "MessageTable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class Persistence;

// Message bodies: those held in memory with their revisions, the ids being downloaded, and the roads by
// which a body comes (memory, then the body file, then the account's engine, and fetching ahead); and the
// raw sources of messages, kept, rebuilt or downloaded.
//
// Invariants:
// - every body held has a revision, fresh each time it is put; an id without a body has none (0);
// - a download keeps its body, or the error body shown in its place, before its id leaves the loading
//   set, and an id in the loading set is not downloaded again;
// - only a message with a UID whose account has an engine is downloaded; the error body is never saved
//   and makes no rebuilt source;
// - a body fetched ahead never replaces one held;
// - a summary changes through `put` alone, one message at a time (trackers, attachments, preview, code);
// - the focused message, left without a body when the download of it ends, is loaded again;
// - a download, a wait or a source fetch that ends after the part is gone changes nothing.
class MessageBodies {
public:
    // What bodies reach outside themselves; the store implements it.
    struct Outlet {
        std::function<const MessageTable &()> messages;
        std::function<Persistence &()> persistence;
        std::function<std::shared_ptr<AccountEngine>(const QString &accountID)> engine;
        std::function<FolderRole(const MessageSummary &message)> role;
        // The rows of the list shown, for the neighbours fetched ahead.
        std::function<const QList<ListItem> &()> rows;
        std::function<std::optional<QString>()> focused;
        // One summary stored in place, so the store's caches follow.
        std::function<void(const MessageSummary &message)> put;
        std::function<void(const QString &message, const QString &icon, double seconds)> toast;
        std::function<void()> bodiesChanged;
        std::function<void()> loadingChanged;
    };

    explicit MessageBodies(Outlet outlet);
    MessageBodies(const MessageBodies &) = delete;
    MessageBodies &operator=(const MessageBodies &) = delete;

    const QHash<QString, MessageBody> &held() const { return m_held; }
    // The body in memory; null without one.
    const MessageBody *find(const QString &id) const;
    quint64 revision(const QString &id) const { return m_revisions.value(id); }
    const QHash<QString, quint64> &revisions() const { return m_revisions; }
    // Takes the whole set; every body gets a fresh revision when it differs, and nothing happens when not.
    void setAll(QHash<QString, MessageBody> bodies);
    void put(const QString &id, const MessageBody &body);
    void remove(const QString &id);

    const QSet<QString> &loading() const { return m_loading; }
    void setLoading(QSet<QString> ids);

    // The body saved on disk, not kept in memory.
    std::optional<MessageBody> stored(const QString &id) const;
    // Memory first, then the stored copy, else a download by the account's engine in the background;
    // `force` skips memory and disk.
    void load(const QString &id, bool force);
    // The body from memory, disk or the server, waiting up to 30 s for a download under way.
    QCoro::Task<std::optional<MessageBody>> ensure(QString id);
    // Hands up to eight rows around the shown one, without a body, to their accounts' engines.
    void prefetchNeighbours(const QString &id);
    // The account's recent messages worth fetching ahead: inbox (unread first, then newest), then
    // sent, drafts and archive (newest first).
    QStringList prefetchCandidates(const QString &accountID, int limit) const;
    // Keeps (unless memory has one) and saves a body fetched ahead; `preview` fills an empty one.
    void storePrefetched(const MessageBody &body, const QByteArray &raw, const QString &id, const QString &preview);

    // The message's source as received, byte for byte, once its download was kept on disk (a write
    // still queued is waited for); else, unless its server has it, one rebuilt from the summary and
    // its loaded body, dated as the message; else none.
    std::optional<QByteArray> rawSource(const QString &id);
    // No source of the message is kept and its account's server can give it: `fetchRawSource` gets it.
    bool rawSourceOnServer(const QString &id);
    // Downloads the message whole from its server and keeps its source; none, after a toast saying
    // why, when the download fails. The loaded body stays as it was.
    QCoro::Task<std::optional<QByteArray>> fetchRawSource(QString id);

private:
    using Self = std::weak_ptr<MessageBodies *const>;

    // Downloads, keeps and saves one body; on failure keeps the error body and gives nothing.
    static QCoro::Task<std::optional<MessageBody>> download(Self self, QString id);
    static QCoro::Task<void> openInBackground(Self self, QString id);
    static QCoro::Task<std::optional<MessageBody>> awaitBody(Self self, QString id);
    static QCoro::Task<std::optional<QByteArray>> downloadSource(Self self, QString id);
    // The part, or null once it is gone; valid until the caller's next suspension.
    static MessageBodies *alive(const Self &self);
    // The id joins or leaves the loading set through setLoading, so its rule for the focused message runs.
    void markLoading(const QString &id, bool loading);

    Outlet m_outlet;
    QHash<QString, MessageBody> m_held;
    QHash<QString, quint64> m_revisions;
    QSet<QString> m_loading;
    // Lets downloads and waits that outlive the part find it gone.
    std::shared_ptr<MessageBodies *const> m_self = std::make_shared<MessageBodies *const>(this);
};
