// Snoozing hides mail until a chosen time, kept only in the local state; at that time it comes back
// unread with one notification.

#include "MailStore.h"

#include <QPointer>

#include <algorithm>
#include <set>

namespace {

// A wake-up never comes sooner than this (seconds), even for a time already passed.
constexpr double soonestSnoozeWake = 1;
const QString snoozeUndoTitle = u"Snooze"_qs;

} // namespace

void MailStore::snooze(const std::optional<QList<QString>> &ids, double until)
{
    const QList<QString> targets = expand(ids ? *ids : actionTargets());
    const std::optional<QString> next = nextFocusAfterRemoving(QSet<QString>(targets.cbegin(), targets.cend()));
    updateMeta(targets, [until](LocalMeta &meta, MessageSummary &message) {
        meta.snoozedUntil = until;
        message.snoozedUntil = until;
    });
    focusAfterMove(next);

    const QString text = u"Snoozed until "_qs + localDate(until, true);
    QString detail;
    for (const QString &id : targets) {
        if (const auto found = m_messages.constFind(id); found != m_messages.cend()) {
            detail = found->subject;
            break;
        }
    }
    log(ActivityItem::Kind::snoozed, text, detail);
    // An undo clears the snooze outright: an earlier snooze time of the same mail is not restored.
    pushUndo(UndoAction{snoozeUndoTitle, [this, targets] { unsnooze(targets); }});
    QPointer<MailStore> store(this);
    showToast(text, u"alarm-clock"_qs, u"Undo"_qs, ToastSlot::actionSeconds, [store] {
        if (store)
            store->undoLast();
    });
    scheduleWake(until);
}

void MailStore::unsnooze(const QList<QString> &ids)
{
    updateMeta(ids, [](LocalMeta &meta, MessageSummary &message) {
        meta.snoozedUntil.reset();
        message.snoozedUntil.reset();
    });
}

void MailStore::wakeSnoozedOnLaunch()
{
    const double now = m_clock->now();
    const QList<QString> due = dueSnoozes(now);
    if (!due.isEmpty())
        unsnooze(due);
    // Mail snoozed until the same moment shares one wake-up.
    std::set<double> times;
    for (const MessageSummary &message : std::as_const(m_messages)) {
        if (message.snoozedUntil)
            times.insert(*message.snoozedUntil);
    }
    for (const double at : times)
        scheduleWake(at);
}

QList<QString> MailStore::dueSnoozes(double now) const
{
    QList<QString> due;
    for (const MessageSummary &message : m_messages) {
        if (message.snoozedUntil && *message.snoozedUntil <= now)
            due.append(message.id);
    }
    return due;
}

void MailStore::scheduleWake(double at)
{
    const double deadline = std::max(at, m_clock->now() + soonestSnoozeWake);
    // A wake-up acts on whatever is due when it fires, so several for one time do no harm.
    wakeAt(m_snoozeWakes, deadline, ++m_nextSnoozeWake, [this] { wakeDue(); });
}

void MailStore::wakeDue()
{
    QList<QString> due = dueSnoozes(m_clock->now());
    if (due.isEmpty())
        return;
    // The newest message speaks for the rest: one notification however many wake together.
    std::sort(due.begin(), due.end(), [this](const QString &a, const QString &b) {
        const double left = m_messages.value(a).date;
        const double right = m_messages.value(b).date;
        return left != right ? left > right : a < b;
    });
    unsnooze(due);
    setSeen(due, false, false);
    updateDockBadge();
    const MessageSummary first = m_messages.value(due.first());
    postNotification(first, u"Back from Snooze · "_qs + first.from.display());
}
