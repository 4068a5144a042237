#pragma once

#include "IMAPValue.h"
#include "Segment.h"

#include <QList>
#include <optional>

// Turns the lines and literals of one response into values. The grammar is RFC 3501's atoms,
// quoted strings, literals, parenthesised lists and NIL, read tolerantly: nothing here throws.
class Tokenizer {
public:
    // Lists nested deeper than this are a protocol error (readResponse drops the connection); the
    // tokenizer stops descending and sets tooDeep so no server can make it recurse without bound.
    static constexpr int maxDepth = 100;

    explicit Tokenizer(QList<Segment> segments);

    QList<IMAPValue> parseAll();
    std::optional<IMAPValue> next();
    // The bytes of the current text segment when the read position lies inside one.
    std::optional<QByteArray> current();

    bool tooDeep() const { return tooDeep_; }
    // Set when the response was read past a fault it tolerates: a list left open, a stray ")" or a
    // literal marker without its bytes. The values are then what could be read, perhaps not all.
    bool malformed() const { return malformed_; }

    QList<Segment> segments;
    qsizetype segmentIndex = 0;
    qsizetype offset = 0;

private:
    std::optional<IMAPValue> nextAt(int depth);
    bool skipToUsefulByte();
    IMAPValue quoted(const QByteArray &bytes);
    IMAPValue atom(const QByteArray &bytes);
    void advanceSegment();

    bool tooDeep_ = false;
    bool malformed_ = false;
};
