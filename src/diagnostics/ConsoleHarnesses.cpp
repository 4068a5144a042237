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
    return {
        {u"--snapshot"_qs, SnapshotScenes::run},
        {u"--selftest-auth"_qs, SelfTest::run},
        {u"--selftest-deep"_qs, DeepTest::run},
        {u"--perf"_qs, PerfTest::run},
        {u"--selftest-ai"_qs, AITest::run},
        {u"--selftest-features"_qs, FeatureTest::run},
    };
}
