#pragma once

#include <QObject>

#include <coroutine>

// Resumes the awaiting coroutine at the next emission of a signal, from a slot that takes no
// arguments. QCoro's signal await stores the signal's arguments, and the signals that carry Qt's
// private tag (QTimer::timeout, QProcess's signals) pass it as a null reference, which UBSan
// reports. Make it with nextSignal() and await the named result: g++ 12 copies awaiters given as
// temporaries with braces.
template<typename Sender, typename Signal>
struct NextSignal {
    Sender *sender;
    Signal signal;
    Qt::ConnectionType type;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QObject::connect(sender, signal, sender, [handle] { handle.resume(); },
                         Qt::ConnectionType(type | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}
};

template<typename Sender, typename Signal>
NextSignal<Sender, Signal> nextSignal(Sender *sender, Signal signal, Qt::ConnectionType type = Qt::AutoConnection)
{
    return NextSignal<Sender, Signal>{sender, signal, type};
}
