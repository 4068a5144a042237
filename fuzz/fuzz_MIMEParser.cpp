// Whole messages: building the part tree, the split at the first two input bytes taken as a boundary, and
// reading every part's file name and text must finish without a crash or a sanitizer report.

#include "MIMEParser.h"

#include <cstddef>
#include <cstdint>

namespace {

void visit(const MIMEPart &part)
{
    (void)part.filename();
    (void)part.isAttachment();
    (void)part.text();
    for (const auto &child : part.children)
        visit(*child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // An owned copy, so that parts share its buffer the way they share a downloaded message's.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    visit(MIMEParser::parse(bytes));
    if (size > 2) {
        const QByteArrayView view(bytes);
        for (QByteArrayView part : MIMEParser::split(view.sliced(2), QString::fromLatin1(view.first(2))))
            (void)MIMEParser::splitHeaders(part);
    }
    return 0;
}
