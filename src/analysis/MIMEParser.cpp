#include "MIMEParser.h"

#include "LineBreak.h"
#include "TransferEncoding.h"

#include <cstring>
#include <utility>

namespace {

bool startsWithAt(QByteArrayView data, qsizetype at, QByteArrayView prefix)
{
    return data.size() - at >= prefix.size() && std::memcmp(data.data() + at, prefix.data(), prefix.size()) == 0;
}

// The first `delimiter` ("--" boundary) at or after `from`, or -1. Bodies are mostly base64, which has
// no "-", so a vectorised scan for the first byte skips them whole, where a general substring search
// steps through every body byte by byte.
qsizetype findDelimiter(QByteArrayView data, QByteArrayView delimiter, qsizetype from)
{
    const char *const begin = data.data();
    const char *const last = begin + data.size() - delimiter.size();
    for (const char *p = begin + from; p <= last; ++p) {
        p = static_cast<const char *>(std::memchr(p, delimiter.front(), size_t(last - p) + 1));
        if (!p)
            return -1;
        if (std::memcmp(p, delimiter.data(), size_t(delimiter.size())) == 0)
            return p - begin;
    }
    return -1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// field-line = name ":" ...; the name may be empty or end in blanks, but a blank inside it means prose
// ("Dear Ann: ...") rather than a field.
bool isFieldLine(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return false;
    qsizetype end = colon;
    while (end > 0 && isBlank(line[end - 1]))
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        if (static_cast<unsigned char>(line[i]) <= ' ')
            return false;
    }
    return true;
}

QByteArrayView lineAt(QByteArrayView bytes, qsizetype at)
{
    return bytes.sliced(at, LineBreak::find(bytes, at) - at);
}

MIMEPart makePart(const ByteSlice &owner, QByteArrayView bytes, QStringView defaultType = u"text/plain")
{
    const auto [header, body] = MIMEParser::splitHeaders(bytes);
    return MIMEPart(HeaderBlock::parse(header), owner.sliced(body), defaultType);
}

// RFC 2046 section 5.1.5: in a digest a part without a type is a message.
QStringView defaultTypeInside(const MIMEPart &multipart)
{
    return multipart.contentType == u"multipart/digest" ? QStringView(u"message/rfc822") : QStringView(u"text/plain");
}

struct TreeBuilder {
    qsizetype partsLeft = MIMEParser::maxParts;

    void fill(MIMEPart &part, int depth, int totalDepth)
    {
        if (depth >= MIMEParser::maxDepth || partsLeft <= 0)
            return;

        if (part.contentType.startsWith(u"multipart/")) {
            // An empty boundary is usable: its delimiter is "--" and its closing line "----".
            const auto boundary = part.params.constFind(u"boundary"_qs);
            if (boundary == part.params.constEnd())
                return;
            const QList<QByteArrayView> chunks = MIMEParser::split(part.rawBody.view(), *boundary, partsLeft);
            partsLeft -= chunks.size();
            const QStringView defaultType = defaultTypeInside(part);
            part.children.reserve(chunks.size());
            for (QByteArrayView chunk : chunks) {
                auto child = std::make_shared<MIMEPart>(makePart(part.rawBody, chunk, defaultType));
                fill(*child, depth + 1, totalDepth + 1);
                part.children.append(std::move(child));
            }
            return;
        }

        // Past the total limit a nested message stays a leaf, which the parsed message offers as an attachment.
        if (part.contentType == u"message/rfc822" && part.disposition != u"attachment"
            && totalDepth < MIMEParser::maxTotalDepth) {
            std::optional<QByteArray> decoded
                = TransferEncoding::decoded(part.rawBody.view(), part.transferEncoding.value_or(QString()));
            // An unencoded nested message is read in place, as a slice of the same buffer.
            const ByteSlice message = decoded ? ByteSlice(*std::move(decoded)) : part.rawBody;
            --partsLeft;
            auto root = std::make_shared<MIMEPart>(makePart(message, message.view()));
            // A nested message counts its own multipart depth afresh.
            fill(*root, 0, totalDepth + 1);
            part.children.append(std::move(root));
        }
    }
};

} // namespace

namespace MIMEParser {

// message = header-lines (blank line) body
// Tolerated: any line end LineBreak knows; one stray line that is neither a field nor a continuation when
// a field follows it (a folded line that lost its blank, an mbox "From " line). Any other such line ends
// the header and is the body's first line, as is a first line that is no field: mail without fields, or
// a part whose body follows its fields without the blank line. A message without a body is all header.
std::pair<QByteArrayView, QByteArrayView> splitHeaders(QByteArrayView bytes)
{
    if (const qsizetype first = LineBreak::lengthAt(bytes, 0); first > 0)
        return {bytes.first(0), bytes.sliced(first)};

    const qsizetype size = bytes.size();
    qsizetype at = 0;
    while (at < size) {
        const qsizetype lineEnd = LineBreak::find(bytes, at);
        const qsizetype breakLength = LineBreak::lengthAt(bytes, lineEnd);
        const QByteArrayView line = bytes.sliced(at, lineEnd - at);
        if (line.isEmpty())
            return {bytes.first(at - LineBreak::lengthBefore(bytes, at)), bytes.sliced(lineEnd + breakLength)};
        if (!isBlank(line.front()) && !isFieldLine(line)) {
            const qsizetype next = lineEnd + breakLength;
            const bool fieldFollows = breakLength > 0 && next < size && isFieldLine(lineAt(bytes, next));
            if (!fieldFollows)
                return {bytes.first(at - LineBreak::lengthBefore(bytes, at)), bytes.sliced(at)};
        }
        at = lineEnd + breakLength;
    }
    return {bytes, QByteArrayView()};
}

// multipart-body = [preamble line-end] 1*(delimiter padding line-end [part] line-end)
//                  delimiter "--" padding [line-end epilogue]             (RFC 2046 section 5.1.1)
// delimiter = line-start "--" boundary; padding = *(SP / HTAB)
// A line that goes on with anything else after the boundary is text: an inner boundary that merely starts
// with ours ("b" outside, "b1" inside) belongs to the inner multipart. Tolerated: every line end LineBreak
// knows, and a missing closing line (the last part runs to the end). Two delimiter lines in a row enclose
// no part at all and give none.
QList<QByteArrayView> split(QByteArrayView data, QStringView boundary, qsizetype partLimit)
{
    QList<QByteArrayView> parts;
    const QByteArray delimiter = "--" + boundary.toUtf8();
    if (data.size() < delimiter.size() || partLimit <= 0)
        return parts;

    qsizetype openPart = -1;
    const auto closePart = [&](qsizetype partEnd) {
        const qsizetype start = std::exchange(openPart, -1);
        if (start < 0 || partEnd == start)
            return;
        // The line break before a boundary line belongs to the boundary.
        const qsizetype end = qMax(start, partEnd - LineBreak::lengthBefore(data, partEnd));
        parts.append(data.sliced(start, end - start));
    };

    qsizetype from = 0;
    while (from <= data.size() - delimiter.size()) {
        const qsizetype at = findDelimiter(data, delimiter, from);
        if (at < 0)
            break;
        from = at + 1;
        if (!LineBreak::isLineStart(data, at))
            continue;
        qsizetype rest = at + delimiter.size();
        const bool closing = startsWithAt(data, rest, "--");
        if (closing)
            rest += 2;
        while (rest < data.size() && isBlank(data[rest]))
            ++rest;
        const qsizetype breakLength = LineBreak::lengthAt(data, rest);
        if (rest < data.size() && breakLength == 0)
            continue;
        // At the part limit the last part runs on over further delimiter lines.
        if (!closing && openPart >= 0 && parts.size() + 1 >= partLimit)
            continue;
        closePart(at);
        if (closing)
            return parts;
        openPart = rest + breakLength;
        from = openPart;
    }
    closePart(data.size());
    return parts;
}

void parseChildren(MIMEPart &part, int depth)
{
    TreeBuilder().fill(part, depth, 0);
}

MIMEPart parse(const QByteArray &message)
{
    const ByteSlice whole(message);
    MIMEPart root = makePart(whole, whole.view());
    TreeBuilder().fill(root, 0, 0);
    return root;
}

} // namespace MIMEParser
