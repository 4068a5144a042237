#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

class QQuickWindow;

// An opt-in report of dropped frames: with WRENFIELD_HITCHES=1 it ticks once per screen refresh on
// the main thread and writes a line to standard error for every gap between two ticks of more than
// 30 ms, which means the main thread was busy for at least one frame. Qt has no display link, so a
// precise timer at the screen's refresh interval stands in for it.
class HitchMonitor : public QObject {
    Q_OBJECT

public:
    using Sink = std::function<void(const QByteArray &line)>;

    static HitchMonitor &shared();
    // `sink` receives each line with its line feed; the shared monitor writes to standard error.
    explicit HitchMonitor(Sink sink, QObject *parent = nullptr);

    // Starts when the environment has WRENFIELD_HITCHES exactly "1" and a screen exists; a second
    // call after a start does nothing.
    void startIfAsked();
    bool isRunning() const { return m_timer.isActive(); }
    // Under the same switch, one line "first frame" once the window has shown its first frame: the end of a
    // start as the user sees it.
    void reportFirstFrame(QQuickWindow *window);

    // One frame at `t` seconds of the monotonic clock.
    void tick(double t);

private:
    double now() const;

    Sink m_sink;
    QTimer m_timer;
    double m_last = 0;
};
