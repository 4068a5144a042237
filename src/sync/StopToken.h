#pragma once

#include <QTimer>

#include <qcoro/qcorotask.h>

#include <memory>

// The stop switch of one long-running task of an engine. The task checks `stopped()` after every
// await; its sleeps end at once when the switch is thrown. Shared between the owner (who stops) and
// the task (who sleeps), so either may go first.
class StopToken {
public:
    StopToken();
    bool stopped() const { return m_stopped; }
    void stop();

    // Sleeps `seconds`, or until stop(); returns at once when already stopped. One sleeper at a time.
    static QCoro::Task<void> sleep(std::shared_ptr<StopToken> token, double seconds);

private:
    bool m_stopped = false;
    QTimer m_timer;
};
