/*
 * Holds at most one toast and tells the outlet whenever it changes. `show` builds a toast with a
 * fresh id and arms a single-shot timer for it. When the timer fires, it dismisses by the id it
 * was armed with, so a toast that `set` put up in the meantime is left alone.
 */
#include "ToastSlot.h"

#include <chrono>

ToastSlot::ToastSlot(Outlet changed) : m_changed(std::move(changed))
{
    m_timer.setSingleShot(true);
    // A toast stays its seconds, not the up to 5% more a coarse timer allows.
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { dismiss(m_timedID); });
}

void ToastSlot::set(std::optional<Toast> toast)
{
    // Equality is by id only, so a toast with the same id but new text replaces the held one
    // silently.
    const bool differs = !(m_toast == toast);
    m_toast = std::move(toast);
    if (differs)
        m_changed();
}

void ToastSlot::show(const QString &message, const std::optional<QString> &icon,
                     const std::optional<QString> &actionTitle, double seconds, std::function<void()> action)
{
    Toast toast;
    toast.id = Uuid::make();
    toast.message = message;
    toast.icon = icon;
    toast.actionTitle = actionTitle;
    toast.action = std::move(action);
    toast.seconds = seconds;
    // Recorded before `set`, so the timer below always names the toast just shown.
    m_timedID = toast.id;
    set(std::move(toast));

    // Truncated to whole milliseconds: 4 seconds gives 4000 ms, 0.0015 gives 1 ms. Restarting the
    // timer cancels the previous toast's countdown.
    const auto nanoseconds = std::chrono::nanoseconds(std::int64_t(seconds * 1e9));
    m_timer.start(std::chrono::duration_cast<std::chrono::milliseconds>(nanoseconds));
}

void ToastSlot::runAction(const QString &id)
{
    if (!m_toast || m_toast->id != id)
        return;
    // A copy: the action may replace the toast that holds it.
    const std::function<void()> action = m_toast->action;
    if (action)
        action();
    // By the original id: if the action put up a new toast, this does nothing to it.
    dismiss(id);
}

void ToastSlot::dismiss(const QString &id)
{
    if (m_toast && m_toast->id == id)
        set(std::nullopt);
}
