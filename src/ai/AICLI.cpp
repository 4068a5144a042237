/*
 * Runs a locally installed agent as a one-shot answerer. run finds the provider's command with
 * locate over searchPath, builds arguments and standard input with invocation, and starts the
 * process in a fresh private temporary folder with an environment from environment. The answer is
 * taken from the answer file when the invocation names one; otherwise answer reads it from
 * standard output. A nonzero exit, or an empty answer with error output, becomes a readable
 * message through failure. FolderRemoval deletes the folder whether run returns or throws.
 */
#include "AICLI.h"

#include "AICancelled.h"
#include "AIError.h"
#include "Graphemes.h"
#include "NaturalOrder.h"
#include "ProcessRunner.h"
#include "Regex.h"
#include "TestModes.h"
#include "UnicodeText.h"
#include "Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

// Every permission denied and every tool off, so OpenCode can only answer in text.
const QString openCodeLockdown = uR"({"permission":{"*":"deny"},"tools":{"*":false}})"_qs;

// The prompt argument of the agents that want one: the request itself goes on standard input, which
// they append to it. An argument is readable by every local user in /proc/<pid>/cmdline; mail is not.
const QString standardInputPointer = u"Answer the request given on standard input."_qs;

// How long the login shell may take to print its PATH; a slow profile must not hold up the agents.
constexpr int loginShellTimeoutMs = 5'000;

// The last lines of an agent's output that may explain a failure; mail text it echoed earlier is
// never taken for its error.
constexpr qsizetype failureLines = 8;
// The chosen reason is cut to this many graphemes by Graphemes::prefix.
constexpr qsizetype failureReasonCharacters = 240;

// An empty model adds no option, so the agent keeps its own default.
void appendModel(QStringList &arguments, const QString &option, const QString &model)
{
    if (!model.isEmpty())
        arguments << option << model;
}

QStringList computeLoginShellPath()
{
    // Falls back to /bin/zsh when SHELL is unset or does not name an executable file.
    QString shell = qEnvironmentVariable("SHELL");
    const QFileInfo info(shell);
    if (shell.isEmpty() || !info.isFile() || !info.isExecutable())
        shell = u"/bin/zsh"_qs;
    QProcess process;
    // With standard input from the null device, a profile that reads input gets end of file at
    // once. Error output is thrown away so it cannot mix with the PATH text.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // "-l" loads the login profile; printf writes PATH with no trailing newline.
    process.start(shell, {u"-l"_qs, u"-c"_qs, u"printf '%s' \"$PATH\""_qs});
    if (!process.waitForStarted())
        return {};
    // On timeout the shell is asked to terminate, killed after one more second, then reaped.
    // Whatever it printed before that is still read below.
    if (!process.waitForFinished(loginShellTimeoutMs)) {
        process.terminate();
        if (!process.waitForFinished(1'000))
            process.kill();
        process.waitForFinished();
    }
    const QByteArray output = process.readAllStandardOutput();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(output);
    // Output that is not valid UTF-8 yields no entries rather than garbled folders.
    if (decoder.hasError())
        return {};
    // Empty pieces, as from "::" or a leading ":", are skipped.
    return text.split(u':', Qt::SkipEmptyParts);
}

// Removes the run's folder however the run ends.
struct FolderRemoval {
    QString path;
    ~FolderRemoval()
    {
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
};

bool mentionsSignIn(const QString &lowered)
{
    // These are compared with lowered text as plain substrings, so each must be lowercase.
    static const QStringList words{u"authenticate"_qs, u"not logged in"_qs, u"log in"_qs,  u"login"_qs,
                                   u"sign in"_qs,      u"signin"_qs,        u"verify your account"_qs,
                                   u"oauth"_qs,        u"unauthorized"_qs,  u"api key"_qs};
    return std::any_of(words.cbegin(), words.cend(), [&](const QString &word) { return lowered.contains(word); });
}

} // namespace

QString AICLI::command(AIProvider provider)
{
    // Any other provider gets an empty command, which invocation and run treat as no agent.
    switch (provider) {
    case AIProvider::claudeCode:
        return u"claude"_qs;
    case AIProvider::codex:
        return u"codex"_qs;
    case AIProvider::opencode:
        return u"opencode"_qs;
    case AIProvider::antigravity:
        return u"agy"_qs;
    default:
        return QString();
    }
}

QString AICLI::combined(const QString &system, const QString &prompt, bool json)
{
    // The single text given on standard input to the providers that take no separate system
    // prompt.
    QString text = u"<instructions>\n"_qs + system + u"\n</instructions>\n\n<request>\n"_qs + prompt
        + u"\n</request>\n\nAnswer the request by following the instructions. Don't use tools, files or the web: "
          u"answer from what's here, with only the answer itself."_qs;
    if (json)
        text += u" Answer with a single JSON object and nothing else."_qs;
    return text;
}

AICLI::Invocation AICLI::invocation(AIProvider provider, const QString &system, const QString &prompt,
                                    const QString &model, bool json, const QString &folder)
{
    Invocation inv;
    // An unknown provider gets an empty Invocation: no arguments and no standard input.
    if (command(provider).isEmpty())
        return inv;
    // A setting is one argument of its own; it must not be read as another option.
    if (model.startsWith(u'-'))
        throw AIError::unavailable(u"The "_qs + title(provider)
                                   + u" model name can't begin with \"-\". Change it in Settings → AI."_qs);
    switch (provider) {
    case AIProvider::claudeCode: {
        // The empty string after "--tools" is that option's value. The system prompt travels as an
        // argument, with the JSON instruction added to it, and only the request goes on standard
        // input.
        inv.arguments = {u"-p"_qs, u"--tools"_qs, QString(), u"--strict-mcp-config"_qs, u"--no-session-persistence"_qs,
                         u"--disable-slash-commands"_qs, u"--output-format"_qs, u"text"_qs, u"--system-prompt"_qs,
                         json ? system + u"\n\nAnswer with a single JSON object and nothing else."_qs : system};
        appendModel(inv.arguments, u"--model"_qs, model);
        inv.stdinText = prompt;
        break;
    }
    case AIProvider::codex: {
        // The answer file lies in the private working folder, which "-C" also makes the agent's
        // working root.
        const QString answer = QDir(folder).filePath(u"answer.txt"_qs);
        inv.arguments = {u"exec"_qs,    u"--skip-git-repo-check"_qs, u"--ephemeral"_qs, u"--ignore-user-config"_qs,
                         u"--ignore-rules"_qs, u"--sandbox"_qs,       u"read-only"_qs,
                         u"--disable"_qs, u"shell_tool"_qs,           u"--disable"_qs,   u"apps"_qs,
                         u"--disable"_qs, u"plugins"_qs,              u"--disable"_qs,   u"browser_use"_qs,
                         u"--disable"_qs, u"computer_use"_qs,         u"--disable"_qs,   u"in_app_browser"_qs,
                         u"-c"_qs,      uR"(web_search="disabled")"_qs, u"--color"_qs,  u"never"_qs,
                         u"-C"_qs,      folder,                      u"-o"_qs,          answer};
        appendModel(inv.arguments, u"-m"_qs, model);
        inv.arguments << u"-"_qs;
        inv.stdinText = combined(system, prompt, json);
        inv.answerFile = answer;
        break;
    }
    case AIProvider::opencode: {
        inv.arguments = {u"run"_qs, u"--standalone"_qs, u"--archived"_qs, u"--format"_qs, u"json"_qs};
        appendModel(inv.arguments, u"-m"_qs, model);
        inv.arguments << standardInputPointer;
        inv.stdinText = combined(system, prompt, json);
        // environment() removes any inherited variable of this name before it adds these, so only
        // this value reaches the agent.
        inv.environment.insert(u"OPENCODE_CONFIG_CONTENT"_qs, openCodeLockdown);
        break;
    }
    case AIProvider::antigravity: {
        // Keeps the agent's own limit ten seconds under timeoutMs; if timeoutMs were 120000, the
        // argument would be "110s".
        const int printTimeoutSeconds = timeoutMs / 1000 - 10;
        inv.arguments = {u"-p"_qs,        standardInputPointer, u"--sandbox"_qs,  u"--mode"_qs,
                         u"plan"_qs,      u"--disable-slash-commands"_qs,        u"--output-format"_qs,
                         u"text"_qs,      u"--print-timeout"_qs,                 QString::number(printTimeoutSeconds) + u's'};
        appendModel(inv.arguments, u"--model"_qs, model);
        inv.stdinText = combined(system, prompt, json);
        break;
    }
    default:
        break;
    }
    return inv;
}

QProcessEnvironment AICLI::environment(const QMap<QString, QString> &adding, const QString &toolDir)
{
    // Starts from this process's own environment, then removes, overrides and adds.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Variables an agent inherits from an agent session it was started in would change what it does.
    for (const QString &name : env.keys()) {
        // Matched by prefix, so every variable starting with "CLAUDE" goes.
        if (name.startsWith(u"CLAUDE") || name.startsWith(u"CODEX_THREAD") || name == u"ANTHROPIC_BASE_URL"
            || name == u"OPENCODE_CONFIG_CONTENT")
            env.remove(name);
    }
    // The folder the executable was found in is searched before any searchPath entry.
    env.insert(u"PATH"_qs, (QStringList{toolDir} + searchPath()).join(u':'));
    env.insert(u"NO_COLOR"_qs, u"1"_qs);
    env.insert(u"TERM"_qs, u"dumb"_qs);
    // Added variables go in last and override any inherited value of the same name.
    for (auto it = adding.cbegin(); it != adding.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

QStringList AICLI::searchPath()
{
    const QString home = QDir::homePath();
    // The order is search priority, since locate takes the first match.
    QStringList entries{u"/opt/homebrew/bin"_qs,         u"/usr/local/bin"_qs,        home + u"/.local/bin"_qs,
                        home + u"/.claude/local"_qs,     home + u"/.npm-global/bin"_qs, home + u"/.bun/bin"_qs,
                        home + u"/.volta/bin"_qs,        home + u"/.opencode/bin"_qs, home + u"/.antigravity/bin"_qs,
                        home + u"/bin"_qs,               u"/usr/bin"_qs,              u"/bin"_qs};
    const QString nodeVersions = home + u"/.nvm/versions/node"_qs;
    QStringList versions = QDir(nodeVersions).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Newest first in natural order, so "v20.1.0" comes before "v9.11.2".
    NaturalOrder::sortDescending(versions);
    for (const QString &version : versions)
        entries << nodeVersions + u'/' + version + u"/bin"_qs;
    // The login shell's entries come last. The loop below keeps the first copy of each entry, so a
    // folder listed earlier keeps its earlier rank.
    entries << loginShellPath();
    QStringList unique;
    for (const QString &entry : entries) {
        if (!entry.isEmpty() && !unique.contains(entry))
            unique << entry;
    }
    return unique;
}

QStringList AICLI::loginShellPath()
{
    // In any test mode no login shell starts, and the cached value below is never computed.
    if (TestModes::any())
        return {};
    // Computed on the first call only; later calls reuse it, even when it is empty.
    static const QStringList path = computeLoginShellPath();
    return path;
}

// Returns an empty string when no search folder holds an executable file of that name.
QString AICLI::locate(const QString &name)
{
    for (const QString &folder : searchPath()) {
        const QFileInfo info(QDir(folder).filePath(name));
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QString();
}

QString AICLI::stripANSI(const QString &text)
{
    // Escape-bracket sequences: parameters, intermediate bytes and one final byte, so "\x1B[31m"
    // is removed entirely.
    static const Regex controlSequences(u"\\x{1B}\\[[0-9;?]*[ -/]*[@-~]"_qs);
    // Escape-right-bracket sequences ending in BEL; they are removed after the bracket sequences.
    static const Regex systemCommands(u"\\x{1B}\\][^\\x{07}]*\\x{07}"_qs);
    return systemCommands.replaceAll(controlSequences.replaceAll(text, QString()), QString());
}

QString AICLI::answer(AIProvider provider, const QString &stdoutText)
{
    // Other providers print the answer as text; once escapes are stripped and it is trimmed, an
    // empty answer throws AIError::empty.
    if (provider != AIProvider::opencode) {
        const QString text = UnicodeText::trimmed(stripANSI(stdoutText));
        if (text.isEmpty())
            throw AIError::empty();
        return text;
    }
    QString text;
    std::optional<QString> error;
    // The opencode provider prints one JSON event per line; lines that are not objects with a
    // string "type" are skipped.
    for (const QString &line : stdoutText.split(u'\n', Qt::SkipEmptyParts)) {
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
        const QJsonObject event = document.object();
        const QJsonValue type = event.value(u"type"_qs);
        if (!document.isObject() || !type.isString())
            continue;
        if (type.toString() == u"text") {
            // Text pieces are joined in the order they arrive.
            const QJsonValue piece = event.value(u"part"_qs).toObject().value(u"text"_qs);
            if (piece.isString())
                text += piece.toString();
        } else if (type.toString() == u"error") {
            const QJsonObject object = event.value(u"error"_qs).toObject();
            QJsonValue message = object.value(u"message"_qs);
            if (!message.isString())
                message = object.value(u"data"_qs).toObject().value(u"message"_qs);
            // A later error event replaces an earlier one. The message comes from error.message,
            // then error.data.message, then a fixed text.
            error = message.isString() ? message.toString() : u"OpenCode couldn't answer."_qs;
        }
    }
    text = UnicodeText::trimmed(text);
    // Any answer text wins over a recorded error event.
    if (!text.isEmpty())
        return text;
    if (error)
        throw AIError::http(u"OpenCode: "_qs + *error);
    throw AIError::empty();
}

QString AICLI::failure(AIProvider provider, const QString &output)
{
    // For opencode, an error event in the output is reported as it stands. If the output has
    // answer text, answer returns normally and the line scan below runs instead.
    if (provider == AIProvider::opencode) {
        try {
            answer(provider, output);
        } catch (const AIError &error) {
            if (error.kind() == AIError::Kind::http)
                return error.description();
        }
    }
    QStringList lines;
    for (const QString &piece : stripANSI(output).split(u'\n', Qt::SkipEmptyParts)) {
        const QString line = UnicodeText::trimmedSpaces(piece);
        // Dropped before the last eight are taken, so such lines never use up the window.
        if (!line.isEmpty() && !line.startsWith(u"at "))
            lines << line;
    }
    if (lines.size() > failureLines)
        lines = lines.mid(lines.size() - failureLines);
    const QString name = title(provider);
    // The sign-in check sees all of the last eight lines, including those with links.
    if (mentionsSignIn(lines.join(u'\n').toLower()))
        return name + u" needs you to sign in. Open Terminal, run \""_qs + command(provider)
            + u"\" and sign in, then try again."_qs;
    QStringList linkless;
    for (const QString &line : std::as_const(lines)) {
        // Lines holding a link are never chosen as the reason.
        if (!line.contains(u"://"))
            linkless << line;
    }
    QString reason = u"it stopped without saying why"_qs;
    if (!linkless.isEmpty())
        reason = linkless.last();
    // The last line mentioning "error" in any case wins, else the last linkless line, else the
    // fixed text. From lines "Loading", "Error: quota", "Retrying", the reason is "Error: quota".
    for (auto it = linkless.crbegin(); it != linkless.crend(); ++it) {
        if (it->toLower().contains(u"error")) {
            reason = *it;
            break;
        }
    }
    return name + u" couldn't answer: "_qs + Graphemes::prefix(reason, failureReasonCharacters);
}

QCoro::Task<QString> AICLI::run(AIProvider provider, QString system, QString prompt, QString model, bool json,
                                std::stop_token stop, int timeout)
{
    const QString name = command(provider);
    if (name.isEmpty())
        throw AIError::off();
    // The lookup runs on a worker thread because it may start the login shell and check many
    // folders.
    const QString executable = co_await QtConcurrent::run([name] { return locate(name); });
    if (executable.isEmpty()) {
        throw AIError::unavailable(title(provider) + u" isn't installed on this Mac (the \""_qs + name
                                   + u"\" command wasn't found). Install it, or choose another AI in Settings → AI."_qs);
    }

    // Each run gets its own folder name under the temporary directory.
    const QString folder = QDir(QDir::tempPath()).filePath(u"wrenfield-ai-"_qs + Uuid::make());
    // Built before the folder exists, so a model name starting with "-" throws before anything is
    // created.
    const Invocation inv = invocation(provider, system, prompt, model, json, folder);
    // Private: the agent's answer file lies in it, and nobody else should read it.
    if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw AIError::unavailable(u"Couldn't make a working folder for "_qs + title(provider) + u'.');
    // From here on, every exit path removes the folder.
    FolderRemoval removal{folder};

    const QProcessEnvironment env = environment(inv.environment, QFileInfo(executable).absolutePath());
    const ProcessRunner::Result result
        = co_await ProcessRunner::run(executable, inv.arguments, env, folder, inv.stdinText, timeout, stop);
    // Cancellation is checked first, so a stopped run throws AICancelled even if it also timed out
    // or failed.
    if (stop.stop_requested())
        throw AICancelled();
    if (result.timedOut)
        throw AIError::http(title(provider) + u" took too long to answer."_qs);
    // Error output comes before standard output, so failure's last eight lines favour standard
    // output.
    if (result.status != 0)
        throw AIError::http(failure(provider, result.stderrText + u'\n' + result.stdoutText));
    if (inv.answerFile) {
        QFile file(*inv.answerFile);
        // The answer file is used only when it opens, is valid UTF-8 and is not empty after
        // trimming; otherwise standard output is read.
        if (file.open(QIODevice::ReadOnly)) {
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString decoded = decoder.decode(file.readAll());
            const QString text = UnicodeText::trimmed(decoded);
            if (!decoder.hasError() && !text.isEmpty())
                co_return text;
        }
    }
    try {
        co_return answer(provider, result.stdoutText);
    } catch (const AIError &error) {
        // Only an empty answer with some error output goes on to failure; every other error
        // propagates unchanged.
        if (error.kind() != AIError::Kind::empty || result.stderrText.isEmpty())
            throw;
    }
    throw AIError::http(failure(provider, result.stderrText));
}
