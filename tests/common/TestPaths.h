#pragma once

#include <QString>
#include <QtGlobal>

// Where a test finds its data files, the shared mail corpora and the other test folders' fixtures.
// CTest passes them in the environment (wrenfield_add_test) rather than the build compiling them in, so
// no test object depends on where the checkout lives and the compiler cache serves every clone.
namespace TestSupport {

namespace detail {

inline QString folderFromEnvironment(const char *variable)
{
    const QString folder = qEnvironmentVariable(variable);
    if (folder.isEmpty())
        qFatal("%s is not set: run the test through ctest, which sets it", variable);
    return folder;
}

} // namespace detail

// The running test's folder's data/.
inline QString testDataFolder()
{
    return detail::folderFromEnvironment("WRENFIELD_TEST_DATA");
}

// The shared mail corpora; the folder may be missing, and the tests that read it skip then.
inline QString corpusFolder()
{
    return detail::folderFromEnvironment("WRENFIELD_CORPUS_DIR");
}

// tests/ of the checkout, for fixtures that one folder's support library lends to others.
inline QString testsFolder()
{
    return detail::folderFromEnvironment("WRENFIELD_TESTS_DIR");
}

// src/ of the checkout, for tests that read the program's own sources.
inline QString sourcesFolder()
{
    return detail::folderFromEnvironment("WRENFIELD_SOURCES_DIR");
}

// The build tree's top folder, where tests leave pictures for a person to look at.
inline QString buildFolder()
{
    return detail::folderFromEnvironment("WRENFIELD_BUILD_DIR");
}

} // namespace TestSupport
