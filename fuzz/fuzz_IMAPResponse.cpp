// Response assembly as readResponse does it (the same assembler, then the accessors), over an
// in-memory stream instead of a socket.
#include "FetchItem.h"
#include "IMAPClient.h"
#include "IMAPResponseAssembler.h"
#include "MailError.h"

#include <cstddef>
#include <cstdint>

namespace {

// Reads lines and fixed-length literals from the buffer. pos moves only when a read succeeds, so a
// failed read leaves the stream where it was.
struct Stream {
    QByteArray bytes;
    qsizetype pos = 0;
    bool line(QByteArray &out)
    {
        // Bytes after the last "\n" never form a line, so a trailing partial line ends the outer
        // loop.
        const qsizetype lf = bytes.indexOf('\n', pos);
        if (lf < 0)
            return false;
        out = bytes.mid(pos, lf - pos);
        if (out.endsWith('\r'))
            out.chop(1);
        pos = lf + 1;
        return true;
    }
    bool take(qint64 n, QByteArray &out)
    {
        if (bytes.size() - pos < n)
            return false;
        out = bytes.mid(pos, n);
        pos += n;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Stream stream{QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))};
    QByteArray line;
    while (stream.line(line)) {
        try {
            IMAPResponseAssembler assembler;
            bool complete = true;
            // addLine gives a length while the line it was fed announces a literal; the literal
            // and the line after it go in before asking again, so one response can span many
            // lines.
            for (auto length = assembler.addLine(line); length; length = assembler.addLine(line)) {
                QByteArray literal;
                // A literal or follow-on line cut short by the end of input abandons this response
                // and ends the run.
                if (!stream.take(*length, literal) || !stream.line(line)) {
                    complete = false;
                    break;
                }
                assembler.addLiteral(std::move(literal));
            }
            if (!complete)
                break;
            const IMAPResponse r = assembler.take();
            (void)r.kind();
            (void)r.code();
            (void)r.statusText();
            const FetchItem item(r);
            (void)item.uid();
            (void)item.flags();
            (void)item.internalDate();
            (void)item.section(u"BODY[]"_qs);
            (void)item.gmailLabels();
            (void)IMAPClient::statusFromTokens(r.tokens);
            (void)IMAPClient::parseStatus(r.line);
        } catch (const MailError &) {
            // A MailError from assembly or any accessor stops the whole input, not just this
            // response.
            break;
        }
    }
    return 0;
}
