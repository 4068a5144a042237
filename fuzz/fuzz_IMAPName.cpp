// The mailbox-name decoder (modified UTF-7, RFC 3501 section 5.1.3) over arbitrary names, and the
// encoder's output read back: a name the client wrote must decode to itself.
#include "IMAPName.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)IMAPName::decode(name);
    if (IMAPName::decode(IMAPName::encode(name)) != name)
        std::abort();
    return 0;
}
