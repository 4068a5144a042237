// Snoozing hides mail until a chosen time, kept only in the local state; at that time it comes back
// unread with one notification. The wake-ups, and those of no-reply reminders, are WakeSchedule's.

#include "MailStore.h"
#include "MailStoreWiring.h"

#include <QPointer>

namespace {

const QString snoozeUndoTitle = u"Snooze"_qs;

} // namespace

template <>
WakeSchedule::Outlet MailStore::outletOf<WakeSchedule>()
{
    return {[this]() -> StoreClock & { return *m_clock; },
            [this]() -> const MessageTable & { return m_messages; },
            [this](const QList<QString> &ids) { m_localState.unsnooze(ids); },
            [this](const QList<QString> &ids) { m_localState.clearEndedSnoozes(ids); },
            [this](const QList<QString> &ids) {
                setSeen(ids, false, false);
                updateDockBadge();
            },
            [this](const MessageSummary &message, const QString &headline) { m_arrivals.post(message, headline); },
            [this](const QString &title, const QString &detail) {
                m_activityLog.log(ActivityItem::Kind::scheduled, title, detail);
            },
            [this](const QString &title, const QString &body) { emit notification(title, body); }};
}

void MailStore::snooze(const std::optional<QList<QString>> &ids, double until)
{
    const QList<QString> targets = m_lists.expand(ids ? *ids : m_navigation.actionTargets());
    const std::optional<QString> next =
        m_navigation.nextFocusAfterRemoving(QSet<QString>(targets.cbegin(), targets.cend()));
    m_localState.update(targets, [until](LocalMeta &meta, MessageSummary &message) {
        meta.snoozedUntil = until;
        message.snoozedUntil = until;
    });
    m_navigation.focusAfterMove(next);

    const QString text = u"Snoozed until "_qs + Drafter::localDate(until, true);
    QString detail;
    for (const QString &id : targets) {
        if (const auto found = m_messages.constFind(id); found != m_messages.cend()) {
            detail = found->subject;
            break;
        }
    }
    m_activityLog.log(ActivityItem::Kind::snoozed, text, detail);
    // An undo clears the snooze outright: an earlier snooze time of the same mail is not restored.
    m_undoHistory.push(UndoAction{snoozeUndoTitle, [this, targets] { m_localState.unsnooze(targets); }});
    QPointer<MailStore> store(this);
    showToast(text, u"alarm-clock"_qs, u"Undo"_qs, ToastSlot::actionSeconds, [store] {
        if (store)
            store->undoLast();
    });
    m_wakeSchedule.wakeSnoozed(until);
}
