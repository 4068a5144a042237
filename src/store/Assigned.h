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

// `assigned`, then `changed(field)` on a real change: the setter of a part that announces its own fields.
template <typename Changed, typename Field, typename T>
bool assignAndTell(const Changed &changed, Field field, T &member, T value)
{
    const bool differs = assigned(member, std::move(value));
    if (differs)
        changed(field);
    return differs;
}
