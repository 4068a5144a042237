#pragma once

#include <QStringView>

// The first `n` user-perceived characters of a text without walking the rest of it: heuristics look at the
// start of bodies that may be megabytes long, and counting every character of such a body per call would
// dominate their cost.
namespace CharacterLimit {

QStringView first(QStringView text, qsizetype n);

} // namespace CharacterLimit
