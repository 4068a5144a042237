#include "AITest.h"
#include "ConsoleModes.h"
#include "DeepTest.h"
#include "FeatureTest.h"
#include "PerfTest.h"
#include "SelfTest.h"
#include "SnapshotScenes.h"

// The console modes built into this executable, found by the launch dispatch in app/.
QList<ConsoleMode> ConsoleModes::harnesses()
{
    // Only the snapshot pictures the main window; the checks leave its opening as it is.
    const auto check = [](void (*run)()) { return [run](WindowOpening &) { run(); }; };
    return {
        {u"--snapshot"_qs, SnapshotScenes::run},
        {u"--selftest-auth"_qs, check(SelfTest::run)},
        {u"--selftest-deep"_qs, check(DeepTest::run)},
        {u"--perf"_qs, check(PerfTest::run)},
        {u"--selftest-ai"_qs, check(AITest::run)},
        {u"--selftest-features"_qs, check(FeatureTest::run)},
    };
}
