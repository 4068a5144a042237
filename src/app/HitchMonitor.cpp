#include "HitchMonitor.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// A gap above two 60 Hz frames means at least one frame was missed.
constexpr double hitchMs = 30;

} // namespace

HitchMonitor &HitchMonitor::shared()
{
    static HitchMonitor monitor([](const QByteArray &line) {
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    });
    return monitor;
}

HitchMonitor::HitchMonitor(Sink sink, QObject *parent) : QObject(parent), m_sink(std::move(sink))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(now()); });
}

void HitchMonitor::startIfAsked()
{
    if (qgetenv("WRENFIELD_HITCHES") != "1" || m_timer.isActive())
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const double hz = screen->refreshRate() > 1 ? screen->refreshRate() : 60;
    m_timer.start(std::max(1, int(1000 / hz)));
    m_sink(QByteArrayLiteral("hitch monitor on\n"));
}

void HitchMonitor::reportFirstFrame(QQuickWindow *window)
{
    if (qgetenv("WRENFIELD_HITCHES") != "1" || !window)
        return;
    // The render loop may swap on its own thread: the flag, not a disconnection, keeps the line to one.
    auto told = std::make_shared<std::atomic<bool>>(false);
    connect(window, &QQuickWindow::frameSwapped, this, [this, told] {
        if (!told->exchange(true))
            m_sink(QByteArrayLiteral("first frame\n"));
    }, Qt::DirectConnection);
}

void HitchMonitor::tick(double t)
{
    const double gap = (t - m_last) * 1000;
    if (m_last > 0 && gap > hitchMs)
        m_sink(QString::asprintf("%.3f hitch %.0f ms\n", now(), gap).toUtf8());
    m_last = t;
}

double HitchMonitor::now() const
{
    // Seconds of the monotonic clock, the stand-in for the media time.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
