/*
 * Starts one child process with QProcess and awaits its end as a coroutine. It waits out the
 * Starting state and throws if the start failed. It then writes and closes standard input and arms
 * a time-out that terminates the child and starts a kill timer. It also registers a stop callback
 * before awaiting finished. Both output channels are read once the child has ended.
 */
#include "ProcessRunner.h"

#include "AIError.h"
#include "NextSignal.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace {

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
    // Owned by the coroutine frame, so the QProcess lives until the task completes, after its
    // outputs are read.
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
        // Queued: inside the emission QProcess has not yet recorded why a start failed.
        auto started = nextSignal(process.get(), &QProcess::stateChanged, Qt::QueuedConnection);
        co_await started;
    }
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart) {
        throw AIError::unavailable(u"Couldn't start "_qs + QFileInfo(executable).fileName() + u": "_qs
                                   + process->errorString());
    }

    // QPointer lets the timer and stop callbacks see whether the process object still exists
    // before touching it.
    QPointer<QProcess> guarded(process.get());
    if (stdinText) {
        process->write(stdinText->toUtf8());
        // Closing the write channel gives the child end-of-file, so a program that reads all its
        // input can go on and finish.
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
    // timedOut and kill are captured by reference; both live in this frame, and the connection
    // goes away with the timeout timer when the frame is destroyed.
    QObject::connect(&timeout, &QTimer::timeout, process.get(), [guarded, &timedOut, &kill] {
        if (!guarded || guarded->state() == QProcess::NotRunning)
            return;
        timedOut = true;
        guarded->terminate();
        kill.start(killGraceMs);
    });
    timeout.start(timeoutMs);

    std::stop_callback onStop(stop, [guarded] {
        // The stop callback can run on whichever thread requests the stop, so the terminate is
        // handed to invokeMethod with the process as context to run in the process's thread.
        QMetaObject::invokeMethod(guarded.data(), [guarded] { terminateIfRunning(guarded); });
    });

    // A child that already ended, for example during the Starting wait, emits no later finished
    // signal, so awaiting it would never resume.
    if (process->state() != QProcess::NotRunning) {
        auto finished = nextSignal(process.get(), &QProcess::finished, Qt::QueuedConnection);
        co_await finished;
    }
    // Both timers stop before the result is built, so neither can fire against a run that is over.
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
