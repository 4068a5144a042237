#pragma once

#include <cstdint>

// The revisions a warm-up's result is taken over by.
struct WarmUpRevs {
    std::int64_t keys;
    std::int64_t tabInputs;
    std::int64_t lookups;
    std::int64_t data;
    friend bool operator==(const WarmUpRevs &, const WarmUpRevs &) = default;
};
