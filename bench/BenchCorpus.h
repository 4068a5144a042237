#pragma once

#include <QString>

// The shared mail corpora, which may be missing. The build writes the folder into a source of its own so
// that no benchmark's object depends on where the checkout lives and the compiler cache serves every clone.
QString benchCorpusFolder();
