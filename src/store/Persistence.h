#pragma once

#include "Attachment.h"
#include "Folder.h"
#include "MessageBody.h"
#include "MessageSummary.h"
#include "MessageTable.h"
#include "SavedState.h"
#include "WriteQueue.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// The on-disk side of the mail store: the data root, its folders and the one serial writer on
// which every write runs. Writes are atomic (a reader sees the old file or the new one); the main
// thread never waits for one except in flush().
//
// Layout under the root: state.json, state.unreadable-<time>.json (at most five),
// Mail/<account id>/folders.json and messages.json, Bodies/<key>.json and .eml,
// Attachments/<key>/<file name>.
class Persistence : public QObject {
    Q_OBJECT

public:
    // The root for this process: a fresh private temporary folder in a test mode (or with
    // "--make-iconset"), else the product folder in the user's data folder. Computed once.
    static QString defaultRoot();
    // "<appSupport>/Wrenfield", taking over "<appSupport>/Ferncote" when only that exists.
    static QString migratedRoot(const QString &appSupport);
    // "<temp>/Wrenfield-<pid>", created fresh with mode 0700; a folder of that name that is not
    // ours (another owner, a link, a file) is refused and a unique sibling is made instead.
    static QString makeTestRoot();

    // Creates the root, Mail, Bodies and Attachments.
    explicit Persistence(const QString &root, QObject *parent = nullptr);
    // Waits for every queued write.
    ~Persistence() override;

    const QString &root() const { return m_root; }

    // An account id is used as a path component only when it is letters, digits and "-", at most
    // 64 characters: nothing saved or salvaged can point outside the root.
    static bool isSafeAccountID(QStringView id);
    // "<root>/Mail/<id>", created when missing; nothing for an unsafe id.
    std::optional<QString> accountDir(const QString &accountID) const;
    // Removes the account's folder with everything in it, on the writer after the writes queued before.
    void removeAccountData(const QString &accountID);

    // ---- state file ----
    void saveState(const SavedState &state);
    // The same write, after the ones queued before it, with the folder entry made durable too; true
    // once both are on disk, false when the file could not be written.
    QFuture<bool> saveStateDurably(const SavedState &state);
    // ---- queued messages, each in a file of its own until the state file holds it ----
    // Writes the message to "<root>/Outbox" and makes it durable at once, on the calling thread and
    // ahead of the writer's queue: sending waits for this small file alone. False when it is not on disk.
    bool keepOutgoing(const OutgoingMessage &message);
    // Removes that file on the writer, behind the state write queued before the call.
    void forgetOutgoing(const QString &id);
    // The messages kept in their own files; one that cannot be read is left on disk and passed over.
    QList<OutgoingMessage> keptOutgoing() const;

    // The saved state; strict first, else a backup copy and a key-by-key salvage; nothing when
    // there is no file or nothing usable.
    std::optional<SavedState> loadState();
    // The encoded state file as saveState writes it, or nothing when it cannot be encoded.
    static std::optional<QByteArray> encodeState(const SavedState &state);
    // Decodes state.json bytes (strictly, then by salvage); `salvaged` tells which. No files.
    static std::optional<SavedState> decodeState(const QByteArray &bytes, bool *salvaged = nullptr);

    // ---- per-account lists ----
    void saveFolders(const QList<Folder> &folders, const QString &accountID);
    void saveMessages(const QList<MessageSummary> &messages, const QString &accountID);
    // The messages of the accounts in `changed`, taken from a snapshot of the store's table on the writer
    // thread. The writer keeps no copy of its own: the snapshot shares every bucket with the store's table,
    // and goes once the files are written, so the main thread's changes meanwhile copy one bucket each.
    // Then every folder list of
    // `folders`: a folder list names the UIDVALIDITY its messages' UIDs belong to, so it is written
    // only after its account's messages, and not at all when they could not be written. A crash in
    // between leaves the older UIDVALIDITY, which the next pass finds changed, never the newer one
    // beside older UIDs.
    void saveAccounts(const MessageTable &snapshot, const QList<QString> &changed,
                      const QList<std::pair<QString, QList<Folder>>> &folders);
    // Strict, then element by element; an empty list for a missing or unusable file.
    QList<Folder> loadFolders(const QString &accountID) const;
    QList<MessageSummary> loadMessages(const QString &accountID) const;

    // ---- bodies ----
    void saveBody(const MessageBody &body, const QString &id);
    void saveRaw(const QByteArray &raw, const QString &id);
    std::optional<MessageBody> loadBody(const QString &id) const;
    // The message as the server sent it, when a download kept it.
    std::optional<QByteArray> loadRaw(const QString &id) const;
    bool hasBody(const QString &id) const;
    bool hasRaw(const QString &id) const;
    // The first 16 bytes of SHA-256 of the id's UTF-8, as 32 lower-case hex digits.
    static QString key(const QString &id);
    // A safe single path component for an attachment, unique against `taken` (lower-cased names).
    static QString fileName(const QString &proposed, const QSet<QString> &taken);
    void removeDownloads(const QList<QString> &ids);

    // The attachment with its path moved from the earlier product's folder into this root.
    Attachment currentAttachment(Attachment attachment) const;

    // Blocks until every write queued so far is on disk.
    void flush();
    WriteQueue &queue() { return *m_queue; }

    // Writes of the data root go through here; public for the harnesses' fixtures.
    // Runs on the writer thread; failures are logged once per file and reported by writeFailed.
    bool writeFile(const QString &path, const QByteArray &bytes);

signals:
    // Emitted on the writer thread; `failures` counts failed writes in this run.
    void writeFailed(const QString &path, const QString &error, int failures);

private:
    void backup(const QByteArray &bytes, const QString &name);
    QString bodyPath(const QString &id, const char *suffix) const;
    QString outgoingPath(const QString &id) const;
    // Writer thread: the account's file from its records in `messages`, in the table's order; whether
    // it was written.
    bool writeMessages(const MessageTable &messages, const QString &accountID);
    // Queues the write unless the file is known to hold these bytes already (read or written by this
    // process), so a save that changes nothing writes nothing.
    void writeIfChanged(const QString &path, QByteArray bytes);
    // Notes what a file was read with.
    void knowContent(const QString &path, const QByteArray &bytes) const;
    // Writer thread: writes bytes already noted as the file's content; a failed write forgets them.
    bool writeKnown(const QString &path, const QByteArray &bytes);

    QString m_root;
    std::unique_ptr<WriteQueue> m_queue;
    std::mutex m_failureLock;
    QSet<QString> m_loggedFailures;
    int m_failures = 0;
    // Accounts whose messages.json could not be written: written again at each save, and their
    // folders.json held back until it is.
    QSet<QString> m_messagesOwed;
    // What the small files (state, folder lists) hold, as last read or queued; a failed write forgets it.
    mutable std::mutex m_contentLock;
    mutable QHash<QString, QByteArray> m_content;
};
