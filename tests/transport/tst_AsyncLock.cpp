#include "AsyncLock.h"
#include "MailError.h"

#include <QCoreApplication>
#include <QHash>
#include <QTest>

#include <coroutine>
#include <optional>

namespace {

// A coroutine the test can destroy while it is suspended, as an owner's teardown does to a frame
// that waits for the lock. It starts at once and stays at its final point until destroyed.
struct Frame {
    struct promise_type {
        Frame get_return_object() { return Frame{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
};

struct Scene {
    std::optional<AsyncLock> lock{std::in_place};
    QStringList log;
    // Set to let a holder finish; a holder waits on its gate while it holds the lock.
    QHash<QString, std::coroutine_handle<>> gates;
    QHash<QString, Frame> frames;
};

struct Gate {
    Scene &scene;
    QString name;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { scene.gates.insert(name, h); }
    void await_resume() const noexcept {}
};

// Takes the lock, notes it, then holds it until the test opens its gate (or throws at once).
Frame holder(Scene &scene, QString name, bool throws)
{
    try {
        auto hold = co_await scene.lock->acquire();
        scene.log.append(name);
        if (throws)
            throw MailError::server(u"failed while holding"_qs);
        Gate gate{scene, name};
        co_await gate;
    } catch (const MailError &e) {
        scene.log.append(name + (e.kind == MailError::Kind::cancelled ? u":cancelled"_qs : u":threw"_qs));
    }
}

} // namespace

class tst_AsyncLock : public QObject {
    Q_OBJECT
private slots:
    void scenarios_data();
    void scenarios();
};

namespace {

// Steps: "+a" a takes the lock (and holds it), "+a!" a throws while holding, "-a" a lets go,
// "xa" a's frame is destroyed, "~" the event loop runs, "#" the lock is destroyed.
struct Scenario {
    const char *name;
    const char *steps;
    const char *log;
    bool busyAfter;
};

constexpr Scenario scenarioTable[] = {
    {"first come, first served; a newcomer during a hand-over queues", "+a +b +c ~ -a +d ~ -b ~ -c ~ -d ~", "a b c d",
     false},
    {"hand-over runs from the event loop, not inside the release", "+a +b -a", "a", true},
    {"a waiter destroyed while queued leaves the queue", "+a +b +c xb -a ~ -c ~", "a c", false},
    {"hand-over to a waiter that is gone passes the lock on", "+a +b +c -a xb ~ -c ~", "a c", false},
    {"hand-over to a gone waiter with nobody behind frees the lock", "+a +b -a xb ~", "a", false},
    {"an exception inside a hold releases it", "+a! +b ~ -b ~", "a a:threw b", false},
    {"the lock destroyed with waiters wakes them cancelled", "+a +b +c # ~ -a ~", "a b:cancelled c:cancelled", false},
    {"the lock destroyed during a hand-over", "+a +b -a # ~", "a b:cancelled", false},
    {"a holder destroyed after the lock", "+a # xa ~", "a", false},
};

} // namespace

void tst_AsyncLock::scenarios_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("busyAfter");
    for (const Scenario &s : scenarioTable)
        QTest::newRow(s.name) << QString::fromUtf8(s.steps) << QString::fromUtf8(s.log) << s.busyAfter;
}

void tst_AsyncLock::scenarios()
{
    QFETCH(QString, steps);
    QFETCH(QString, log);
    QFETCH(bool, busyAfter);
    Scene scene;
    for (const QString &step : steps.split(u' ')) {
        if (step == u"~"_qs) {
            QCoreApplication::processEvents();
        } else if (step == u"#"_qs) {
            scene.lock.reset();
        } else if (step.startsWith(u'+')) {
            const QString name = step.mid(1, 1);
            scene.frames.insert(name, holder(scene, name, step.endsWith(u'!')));
        } else if (step.startsWith(u'-')) {
            const auto gate = scene.gates.take(step.mid(1));
            QVERIFY2(gate, qPrintable(step + u" does not hold the lock"_qs));
            gate.resume();
        } else if (step.startsWith(u'x')) {
            const QString name = step.mid(1);
            scene.gates.remove(name);
            scene.frames.take(name).handle.destroy();
        }
    }
    QCOMPARE(scene.log.join(u' '), log);
    if (scene.lock)
        QCOMPARE(scene.lock->busy(), busyAfter);
    // Frames go before the lock, as in an owner whose members outlive its tasks' frames.
    for (const Frame &frame : std::as_const(scene.frames))
        frame.handle.destroy();
    scene.frames.clear();
    scene.lock.reset();
    QCoreApplication::processEvents();
}

QTEST_GUILESS_MAIN(tst_AsyncLock)
#include "tst_AsyncLock.moc"
