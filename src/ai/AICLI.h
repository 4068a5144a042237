#pragma once

#include "AIProvider.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <stop_token>

// The command-line agents (Claude Code, Codex, OpenCode, Antigravity) run as child processes that
// answer in plain text from the material given: no tools, no files, no web, nothing saved, in an empty
// private folder that is deleted afterwards. Mail text reaches every agent on standard input, never
// its arguments, which any local user can read while it runs.
namespace AICLI {

struct Invocation {
    QStringList arguments;
    // Added to the child's environment.
    QMap<QString, QString> environment;
    // Absent: standard input is the null device.
    std::optional<QString> stdinText;
    // Where the agent leaves its answer (Codex).
    std::optional<QString> answerFile;
};

// A run is bounded; Antigravity's own print time-out sits ten seconds under it.
inline constexpr int timeoutMs = 240'000;

// "claude", "codex", "opencode", "agy"; empty for every other provider.
QString command(AIProvider provider);

// `timeout` is the run's bound; only tests shorten it.
QCoro::Task<QString> run(AIProvider provider, QString system, QString prompt, QString model, bool json,
                         std::stop_token stop = {}, int timeout = timeoutMs);

// Throws AIError::unavailable when a model name would read as an option.
Invocation invocation(AIProvider provider, const QString &system, const QString &prompt, const QString &model,
                      bool json, const QString &folder);
QString combined(const QString &system, const QString &prompt, bool json);
QProcessEnvironment environment(const QMap<QString, QString> &adding, const QString &toolDir);
QStringList searchPath();
// The login shell's PATH, asked once per process; empty in a test mode.
QStringList loginShellPath();
// The first executable of that name along the search path; empty when there is none.
QString locate(const QString &command);
QString stripANSI(const QString &text);
// The answer in an agent's standard output; AIError::empty or AIError::http when there is none.
QString answer(AIProvider provider, const QString &stdoutText);
// The sentence shown when an agent failed; never quotes a link.
QString failure(AIProvider provider, const QString &output);

} // namespace AICLI
