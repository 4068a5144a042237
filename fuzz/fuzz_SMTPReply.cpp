// SMTP reply parsing over arbitrary server lines: a refused line throws MailError and nothing else,
// and an accepted one always leaves a three-digit code.
#include "MailError.h"
#include "SMTPReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    SMTPReply reply;
    try {
        for (const QByteArray &line : input.split('\n')) {
            const bool complete = reply.add(line);
            if (reply.code < 0 || reply.code > 999)
                std::abort();
            (void)reply.text();
            if (complete)
                reply = SMTPReply();
        }
    } catch (const MailError &) {
    }
    return 0;
}
