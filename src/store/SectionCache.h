#pragma once

#include "DaySection.h"

#include <QList>

#include <cstdint>

// The day sections of the cached list, for its row edit mark and the day they were judged on.
struct SectionCache {
    std::int64_t rev;
    std::int64_t mark;
    double today;
    QList<DaySection> sections;
};
