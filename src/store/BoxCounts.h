#pragma once

#include "SmartBox.h"

#include <QHash>

#include <cstdint>

// The smart boxes' counts of one data revision, judged at `now`.
struct BoxCounts {
    std::int64_t rev;
    double now;
    QHash<SmartBox, int> counts;
};
