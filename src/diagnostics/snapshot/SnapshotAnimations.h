#pragma once

#include <QAnimationDriver>
#include <QBasicTimer>

// The snapshot mode's animation driver: it advances the thread's animations on a timer, as Qt's
// default driver does, and is public about whether any is running, so that a picture waits until
// every fade, slide and spring has come to rest instead of guessing a settling time. An endless
// animation in the picture keeps it waiting. Main thread only.
class SnapshotAnimations : public QAnimationDriver {
    Q_OBJECT

public:
    // The driver of the main thread's animations, installed on first use. Animations already running
    // move over to it.
    static SnapshotAnimations &installed();

protected:
    void start() override;
    void stop() override;
    void timerEvent(QTimerEvent *event) override;

private:
    SnapshotAnimations() = default;

    QBasicTimer m_tick;
};
