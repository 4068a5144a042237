// Content-Type and Content-Disposition values as mailers write them: quoting, RFC 2231 pieces and
// percent escapes in any combination must never crash or trip a sanitizer.

#include "HeaderValue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString field = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const HeaderValue value = HeaderValue::parse(QStringView(field));
    (void)HeaderValue::decode2231(field);
    (void)value;
    return 0;
}
