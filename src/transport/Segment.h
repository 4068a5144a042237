#pragma once

#include <QByteArray>

// One response line (without its line end) or one literal, in arrival order.
struct Segment {
    enum class Kind { text, literal };
    Kind kind = Kind::text;
    QByteArray bytes;

    bool operator==(const Segment &) const = default;
};

Q_DECLARE_TYPEINFO(Segment, Q_RELOCATABLE_TYPE);
