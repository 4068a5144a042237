#pragma once

#include <QImage>

// The tour's grey noise tile, 160 × 160: made once per process from a fixed seed with its contrast
// raised by 1.1 about mid-grey, then shared read-only. Safe to ask for from any thread.
class SetupGrain {
public:
    static constexpr int side = 160;
    static const QImage &image();
};
