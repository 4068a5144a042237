#pragma once

#include <QString>

// RFC 3676 format=flowed.
namespace Flowed {

// Joins each line ending in a space to the next; `delsp` also drops that space.
QString unwrap(const QString &text, bool delsp);

} // namespace Flowed
