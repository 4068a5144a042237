/*
 * Keeps the launch arguments in one process-wide record behind a mutex and answers every test-mode
 * question from them. The first read takes the running application's arguments unless
 * `setArguments` came first, and later reads reuse that list. Each mode's `isActive` looks for an
 * exact match of its flag.
 */
#include "TestModes.h"

#include <QCoreApplication>

#include <mutex>

namespace {

struct Flags {
    QStringList arguments;
    bool known = false;
};

std::mutex &flagsLock()
{
    static std::mutex lock;
    return lock;
}

Flags &flags()
{
    static Flags value;
    return value;
}

const QStringList &currentArguments()
{
    std::lock_guard guard(flagsLock());
    Flags &f = flags();
    // With no application object yet, the list stays empty but is still marked known, so later
    // reads keep it empty until `setArguments` is called.
    if (!f.known) {
        if (QCoreApplication::instance())
            f.arguments = QCoreApplication::arguments();
        f.known = true;
    }
    return f.arguments;
}

} // namespace

namespace TestModes {

void setArguments(const QStringList &arguments)
{
    std::lock_guard guard(flagsLock());
    flags().arguments = arguments;
    flags().known = true;
}

const QStringList &arguments()
{
    return currentArguments();
}

bool hasArgument(QStringView argument)
{
    // Compared whole and case-sensitively: "--perf=1" does not turn on the perf mode.
    for (const QString &each : currentArguments()) {
        if (each == argument)
            return true;
    }
    return false;
}

std::optional<QString> valueAfter(const QStringList &arguments, QStringView argument)
{
    // Stopping one short of the end means a flag in last place has no value, e.g.
    // {"--palette-query"} gives nothing.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == argument)
            return arguments.at(i + 1);
    }
    return std::nullopt;
}

bool any()
{
    return SelfTest::isActive() || Snapshot::isActive() || FeatureTest::isActive() || PerfTest::isActive();
}

} // namespace TestModes

bool SelfTest::isActive()
{
    return TestModes::hasArgument(u"--selftest-auth");
}

bool Snapshot::isActive()
{
    return TestModes::hasArgument(u"--snapshot");
}

bool Snapshot::showsAIProviderMenu()
{
    // The extra flag counts only together with "--snapshot".
    return isActive() && TestModes::hasArgument(u"--ai-provider-menu");
}

std::optional<QString> Snapshot::paletteQuery()
{
    if (!isActive())
        return std::nullopt;
    return TestModes::valueAfter(TestModes::arguments(), u"--palette-query");
}

bool FeatureTest::isActive()
{
    // Any one of the three flags is enough.
    return TestModes::hasArgument(u"--selftest-features") || TestModes::hasArgument(u"--selftest-ai")
        || TestModes::hasArgument(u"--selftest-deep");
}

bool PerfTest::isActive()
{
    return TestModes::hasArgument(u"--perf");
}

bool DeepTest::isActive()
{
    return TestModes::hasArgument(u"--selftest-deep");
}
