#pragma once

#include <utility>

// Stores `value` in `field`, equal or not, and says whether it differed from the value held: a part tells
// its observers only of a real change, while the after-steps of a setter run on every assignment.
template <typename T>
bool assigned(T &field, T value)
{
    const bool differs = !(field == value);
    field = std::move(value);
    return differs;
}
