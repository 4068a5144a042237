// Header blocks straight from the network: no input may crash, hang or trip a sanitizer, and every field
// read must be found again by its own name.

#include "HeaderBlock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const HeaderBlock block = HeaderBlock::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const HeaderField &field : block.fields) {
        if (!block.value(field.name))
            std::abort();
    }
    return 0;
}
