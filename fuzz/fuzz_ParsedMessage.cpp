// What synchronisation runs on every downloaded message: no input may crash, and every attachment's
// recorded size must be the size of its bytes.

#include "ParsedMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const ParsedMessage message = ParsedMessage::from(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    qint64 total = 0;
    for (const auto &[attachment, bytes] : message.attachments)
        total += attachment.size - bytes.size();
    if (total != 0)
        std::abort();
    return 0;
}
