#pragma once

#include <QStringList>

#include <optional>

// The process-wide test-mode flags of the console harnesses. They are worked out once from the
// launch arguments and never change while the process runs; while any is on, the store keeps its
// data in a private temporary folder, saves nothing and starts no synchronisation.
namespace TestModes {

// The launch arguments the flags are read from; main() passes them before anything reads a flag.
// Tests call it again to switch modes; it drops every cached answer.
void setArguments(const QStringList &arguments);
const QStringList &arguments();
bool hasArgument(QStringView argument);
// The argument right after the first occurrence of `argument`, taken as it is even when it begins
// with "--"; nothing when `argument` is missing or last.
std::optional<QString> valueAfter(const QStringList &arguments, QStringView argument);

// Any of the four flags below.
bool any();

} // namespace TestModes

namespace SelfTest {
// "--selftest-auth"
bool isActive();
} // namespace SelfTest

namespace Snapshot {
// "--snapshot"
bool isActive();
// The snapshot mode with "--ai-provider-menu": the AI provider picker opens itself for the picture.
bool showsAIProviderMenu();
// The snapshot mode with "--palette-query TEXT": the command palette opens on that query.
std::optional<QString> paletteQuery();
} // namespace Snapshot

namespace FeatureTest {
// "--selftest-features", "--selftest-ai" or "--selftest-deep"
bool isActive();
} // namespace FeatureTest

namespace PerfTest {
// "--perf"
bool isActive();
} // namespace PerfTest

namespace DeepTest {
// "--selftest-deep"; read only by the launch dispatch. It also turns FeatureTest on, through which
// the rest of the system sees the deep test's test mode.
bool isActive();
} // namespace DeepTest
