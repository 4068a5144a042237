#pragma once

#include <QtGlobal>

// One change to the rows a list hands out, in the order made: the row at `index` replaced where it
// stands (same head, pin and date), taken out, or put in at `index` of the rows then.
struct RowEdit {
    enum class Kind : quint8 { replaced, removed, inserted };
    Kind kind;
    qsizetype index;
    friend bool operator==(const RowEdit &, const RowEdit &) = default;
};
