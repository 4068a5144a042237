// BodyStructure::scan over whatever the tokenizer makes of the input.
#include "BodyStructure.h"
#include "Tokenizer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    Tokenizer tokenizer({{Segment::Kind::text, input}});
    for (const auto &value : tokenizer.parseAll())
        (void)BodyStructure::scan(value);
    return 0;
}
