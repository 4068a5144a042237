#include "ProcessRunner.h"

#include "AIError.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace {

// Resumes on the next emission of a QProcess signal. QCoro's signal await keeps the signal's
// arguments, and QProcess passes its private tag as a null reference, which UBSan reports; a slot
// that takes no arguments never touches it. The resumption is queued, as QCoro's is: inside the
// emission QProcess has not yet recorded why a start failed.
template<typename Signal>
struct NextSignal {
    QProcess *process;
    Signal signal;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QObject::connect(process, signal, process, [handle] { handle.resume(); },
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}
};

template<typename Signal>
NextSignal<Signal> nextSignal(QProcess *process, Signal signal)
{
    return NextSignal<Signal>{process, signal};
}

void terminateIfRunning(const QPointer<QProcess> &process)
{
    if (process && process->state() != QProcess::NotRunning)
        process->terminate();
}

} // namespace

QCoro::Task<ProcessRunner::Result> ProcessRunner::run(QString executable, QStringList arguments,
                                                      QProcessEnvironment environment, QString directory,
                                                      std::optional<QString> stdinText, int timeoutMs,
                                                      std::stop_token stop)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(executable);
    process->setArguments(arguments);
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(directory);
    if (!stdinText)
        process->setStandardInputFile(QProcess::nullDevice());

    process->start(QIODevice::ReadWrite);
    // Ends in Running, or in NotRunning when the start failed; waitForStarted would sit out its own
    // time-out on a failure.
    while (process->state() == QProcess::Starting) {
        auto started = nextSignal(process.get(), &QProcess::stateChanged);
        co_await started;
    }
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart) {
        throw AIError::unavailable(u"Couldn't start "_qs + QFileInfo(executable).fileName() + u": "_qs
                                   + process->errorString());
    }

    QPointer<QProcess> guarded(process.get());
    if (stdinText) {
        process->write(stdinText->toUtf8());
        process->closeWriteChannel();
    }

    bool timedOut = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    QTimer kill;
    kill.setSingleShot(true);
    QObject::connect(&kill, &QTimer::timeout, process.get(), [guarded] {
        if (guarded && guarded->state() != QProcess::NotRunning)
            guarded->kill();
    });
    QObject::connect(&timeout, &QTimer::timeout, process.get(), [guarded, &timedOut, &kill] {
        if (!guarded || guarded->state() == QProcess::NotRunning)
            return;
        timedOut = true;
        guarded->terminate();
        kill.start(killGraceMs);
    });
    timeout.start(timeoutMs);

    std::stop_callback onStop(stop, [guarded] {
        QMetaObject::invokeMethod(guarded.data(), [guarded] { terminateIfRunning(guarded); });
    });

    if (process->state() != QProcess::NotRunning) {
        auto finished = nextSignal(process.get(), &QProcess::finished);
        co_await finished;
    }
    timeout.stop();
    kill.stop();

    Result result;
    // After a crash exit Qt gives the signal's number here.
    result.status = process->exitCode();
    result.stdoutText = QString::fromUtf8(process->readAllStandardOutput());
    result.stderrText = QString::fromUtf8(process->readAllStandardError());
    result.timedOut = timedOut;
    co_return result;
}
