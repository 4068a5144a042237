#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>

class ComposerRegistry;
class MailStore;

// Private copies of the messages being written, so that a crash or a killed session costs at most the
// last few seconds of typing. A composer's copy is written a few seconds after it last changed, and goes
// once the composer closes (sent, saved to Drafts or discarded) or holds nothing worth keeping. The
// copies a run leaves behind are the messages it could not close; the next start reopens them.
//
// Invariants:
// - a copy is a file of its own under the data root, readable by its owner alone (0600 in a 0700 folder);
// - copies are written and removed on the store's writer, in order, never on the main thread;
// - a reopened copy is removed only after its composer's own copy is queued.
class ComposerRecovery : public QObject {
    Q_OBJECT

public:
    // Quiet time after the last change before a copy is written (seconds): long enough that typing
    // does not write on every key, short enough that a crash loses only a sentence.
    static constexpr double writeDelay = 3;

    ComposerRecovery(ComposerRegistry &registry, MailStore &store, QObject *parent = nullptr);
    ~ComposerRecovery() override;

    // Queues the copy of every composer with a change not yet written (the session is ending).
    void writeAll();
    // Opens a composer on each copy an earlier run left behind.
    void reopenLeftovers();

    // The folder of the copies under a data root.
    static QString folder(const QString &root);

private:
    void watch(const QString &id);
    void write(const QString &id);
    void remove(const QString &id);
    QString path(const QString &id) const;

    QPointer<ComposerRegistry> m_registry;
    MailStore &m_store;
    // Composers changed since their copy was last written, each with its pending write (a store clock
    // wake-up: dropping it cancels the write).
    QHash<QString, std::shared_ptr<void>> m_pending;
    // Composers whose copy is on disk (or queued to be).
    QSet<QString> m_written;
};
