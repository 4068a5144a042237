/*
 * Picks the built-in console mode a launch asks for, starts it from the available harnesses, and
 * ends the process when a harness finishes.
 */
#include "ConsoleModes.h"

#include "Persistence.h"
#include "TestModes.h"

#include <QDir>

#include <cstdio>

#include <unistd.h>

namespace ConsoleModes {

const QStringList &dispatchOrder()
{
    static const QStringList order{u"--snapshot"_qs,     u"--selftest-auth"_qs,     u"--perf"_qs,
                                   u"--selftest-ai"_qs,  u"--selftest-deep"_qs,     u"--selftest-features"_qs,
                                   u"--make-iconset"_qs};
    return order;
}

QString requested(const QStringList &arguments)
{
    for (const QString &each : dispatchOrder()) {
        const qsizetype at = arguments.indexOf(each);
        if (at < 0)
            continue;
        // Example: arguments ending in "--make-iconset" with nothing after it skip that switch; it
        // is last in the order, so the result is empty.
        if (each == u"--make-iconset" && at + 1 >= arguments.size())
            continue;
        return each;
    }
    return {};
}

bool start(const QString &launchSwitch, const QList<ConsoleMode> &available, WindowOpening &opening)
{
    for (const ConsoleMode &mode : available) {
        if (mode.launchSwitch == launchSwitch) {
            mode.start(opening);
            return true;
        }
    }
    return false;
}

void finish(int status)
{
    // The test modes' private data root is of no use after the run.
    if (TestModes::any())
        QDir(Persistence::defaultRoot()).removeRecursively();
    // _exit skips destructors, atexit handlers and stdio's own flushing, so buffered output would
    // be lost without these calls.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

} // namespace ConsoleModes
