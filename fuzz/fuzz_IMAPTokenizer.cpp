// The tokenizer over arbitrary lines and literals: the input is split at "\n" into segments, and a
// segment that starts with byte 0x01 is a literal.
#include "Tokenizer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<Segment> segments;
    for (const QByteArray &piece : input.split('\n')) {
        if (piece.startsWith('\x01'))
            segments.append({Segment::Kind::literal, piece.mid(1)});
        else
            segments.append({Segment::Kind::text, piece});
    }
    Tokenizer tokenizer(segments);
    const auto values = tokenizer.parseAll();
    for (const auto &v : values) {
        (void)v.text();
        (void)v.toInt();
    }
    return 0;
}
