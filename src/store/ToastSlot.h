#pragma once

#include "Toast.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// The one place for a transient message at the bottom of the window: which toast is up, and taking it
// down when its time is over or the user is done with it.
//
// Invariants:
// - at most one toast; a new one replaces the last at once;
// - a toast shown for some seconds goes when they are over unless another replaced it meanwhile; the
//   timer of a replaced toast never takes down its successor;
// - a toast with the same id as the one up is the same toast: putting it up again tells nothing;
// - an action or a dismissal names its toast by id and does nothing to another; the toast an action
//   puts up stays.
class ToastSlot {
public:
    // Seconds a toast stays: the result of an undoable action, an undo's echo, a folder warning.
    static constexpr double actionSeconds = 4;
    static constexpr double undoneSeconds = 2;
    static constexpr double warningSeconds = 5;

    // Called on every change of the toast up.
    using Outlet = std::function<void()>;

    explicit ToastSlot(Outlet changed);

    const std::optional<Toast> &current() const { return m_toast; }
    // Puts the toast up as it is, with no time of its own, or none.
    void set(std::optional<Toast> toast);
    void show(const QString &message, const std::optional<QString> &icon, const std::optional<QString> &actionTitle,
              double seconds, std::function<void()> action);
    // Runs the action of the toast `id` while it is up, then takes it down.
    void runAction(const QString &id);
    void dismiss(const QString &id);

private:
    std::function<void()> m_changed;
    std::optional<Toast> m_toast;
    QTimer m_timer;
    // The toast the timer runs for.
    QString m_timedID;
};
