#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <stop_token>

// Runs one executable as a child process with an argument list (never a shell) and waits for it
// without blocking the event loop: both outputs are collected in full while it runs, a child still
// running at the time-out is terminated and killed 3 s later, and a stop request terminates it.
namespace ProcessRunner {

struct Result {
    // The exit code, or the number of the signal that ended the child.
    int status = 0;
    // Decoded as UTF-8; invalid sequences become U+FFFD.
    QString stdoutText;
    QString stderrText;
    bool timedOut = false;
};

// How long a terminated child gets before it is killed.
inline constexpr int killGraceMs = 3'000;

// `environment` is the child's whole environment. Without `stdinText` standard input is the null
// device. Throws AIError::unavailable ("Couldn't start …") when the child cannot be started; after a
// stop request the result is still delivered once the child has ended.
QCoro::Task<Result> run(QString executable, QStringList arguments, QProcessEnvironment environment,
                        QString directory, std::optional<QString> stdinText, int timeoutMs,
                        std::stop_token stop = {});

} // namespace ProcessRunner
