#include "ConsoleModes.h"
#include "DeepTest.h"

// The console modes built into this executable, found by the launch dispatch in app/.
QList<ConsoleMode> ConsoleModes::harnesses()
{
    return {
        {u"--selftest-deep"_qs, DeepTest::run},
    };
}
