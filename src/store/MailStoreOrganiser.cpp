// What the organiser reaches of the store.

#include "MailStore.h"
#include "MailStoreWiring.h"

// Aggregate initialisation is positional, so each lambda below fills the Outlet field at its own
// position; reordering them would hand the organiser the wrong callback or fail to compile.
template <>
Organiser::Outlet MailStore::outletOf<Organiser>()
{
    // The callbacks that return const references hand out the store's own lists, so the organiser
    // reads them as they stand, without copies.
    return { [this]() -> const QList<const MessageSummary *> & { return m_lists.orderedMessages(); },
        [this](const QString &lowered) { return m_lists.messageIndex().bySender.value(lowered); },
        [this](const MessageSummary &message) { return role(message); },
        [this] { return m_navigation.actionTargets(); },
        [this](const QList<QString> &ids) { return m_lists.expand(ids); },
        [this]() -> const QList<ListItem> & { return listItems(); },
        [this](const MessageSummary &message) { setMessage(message); },
        [this](const QList<QString> &ids, const Organiser::MetaChange &change) { m_localState.update(ids, change); },
        [this](const std::function<void(AppSettings &)> &change) { changeSettings(change); },
        [this](QList<MailLabel> labels) { setLabels(std::move(labels)); },
        [this](QList<QString> vips) { m_collections.setVips(std::move(vips)); },
        [this](QSet<QString> senders) { m_collections.setKnownSenders(std::move(senders)); },
        [this](const QList<QString> &ids, const QString &flag, bool value) {
            // The ids are grouped by account key, and each account's engine gets one setFlags call
            // with its group; only the servers are told here, and the summaries are left as they
            // are.
            const MailMover::Grouping groups = m_mover.grouped(ids);
            for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
                // Groups whose account has no engine are skipped without notice.
                if (const std::shared_ptr<AccountEngine> found = m_engineRoster.engine(group.key()))
                    found->setFlags(group.value(), flag, value);
            }
        },
        [this](const QList<QString> &ids, FolderRole role, const QString &verb) { move(ids, role, verb); },
        [this](
            const QList<QString> &ids, FolderRole role, const QString &verb) { m_mover.systemMove(ids, role, verb); },
        [this](UndoAction action) { m_undoHistory.push(std::move(action)); },
        [store = QPointer<MailStore>(this)] {
            // A QPointer rather than this: if the store is gone by the time the undo runs, the
            // call does nothing.
            if (store)
                store->undoLast();
        },
        [this](const QString &message, const QString &icon, const std::optional<QString> &actionTitle, double seconds,
            std::function<void()> action) { showToast(message, icon, actionTitle, seconds, std::move(action)); },
        [this](ActivityItem::Kind kind, const QString &title, const QString &detail) {
            m_activityLog.log(kind, title, detail);
        },
        [this] { updateDockBadge(); }, [this] { scheduleSave(); } };
}
