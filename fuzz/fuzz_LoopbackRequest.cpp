// The loopback receiver's request head, as any local program could send it: anything but a GET
// carries no query items.
#include "LoopbackRequest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray head(reinterpret_cast<const char *>(data), qsizetype(size));
    const LoopbackRequest request = LoopbackRequest::parse(head);
    if (!request.isGet && !request.query.isEmpty())
        std::abort();
    return 0;
}
