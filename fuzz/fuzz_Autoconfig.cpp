// The autoconfiguration document parser over arbitrary XML, as a provider's server or anyone on
// the way could send it: a candidate it keeps has a usable port, never goes without TLS and never
// names this machine.
#include "AutoconfigParser.h"
#include "MailConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray document(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto found = AutoconfigParser::parse(document, u"ann@example.test"_qs);
    if (!found)
        return 0;
    for (const ServerConfig &server : {found->first, found->second}) {
        if (server.port < 1 || server.port > 65535)
            std::abort();
        if (server.security == Security::none || MailConnection::acceptsAnyCertificate(server.host))
            std::abort();
    }
    return 0;
}
