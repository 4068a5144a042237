#include "MIMEParser.h"

#include "TransferEncoding.h"

#include <cstring>

namespace {

// `view` (which lies inside `owner`) as a QByteArray that shares the owner's buffer instead of copying it:
// a part's body is a slice of its parent's, and copying it at every level would copy a message once per
// nesting level. Writing to the slice detaches it as usual.
QByteArray sharedSlice(const QByteArray &owner, QByteArrayView view)
{
    if (view.isEmpty())
        return QByteArray();
    // Copying the data pointer only takes a reference; Qt 6.4 offers no const accessor.
    QByteArray::DataPointer header = const_cast<QByteArray &>(owner).data_ptr();
    if (!header.d_ptr())
        return QByteArray(view.data(), view.size());
    Q_ASSERT(view.data() >= owner.constData() && view.data() + view.size() <= owner.constData() + owner.size());
    header.d_ptr()->ref();
    return QByteArray(QByteArray::DataPointer(header.d_ptr(), const_cast<char *>(view.data()), view.size()));
}

bool startsWithAt(QByteArrayView data, qsizetype at, QByteArrayView prefix)
{
    return data.size() - at >= prefix.size() && std::memcmp(data.data() + at, prefix.data(), prefix.size()) == 0;
}

// The offset just past the LF ending the line that holds `from`, or the end of the data.
qsizetype nextLineStart(QByteArrayView data, qsizetype from)
{
    const void *lf = std::memchr(data.data() + from, '\n', size_t(data.size() - from));
    return lf ? static_cast<const char *>(lf) - data.data() + 1 : data.size();
}

MIMEPart makePart(const QByteArray &owner, QByteArrayView bytes)
{
    const auto [header, body] = MIMEParser::splitHeaders(bytes);
    return MIMEPart(HeaderBlock::parse(header), sharedSlice(owner, body));
}

} // namespace

namespace MIMEParser {

// message = header-bytes (LF LF / LF CR LF) body
// A header line may end in CR LF or LF; a message without a blank line is all header.
std::pair<QByteArrayView, QByteArrayView> splitHeaders(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {bytes, QByteArrayView()};
    if (bytes.startsWith("\r\n"))
        return {bytes.first(0), bytes.sliced(2)};
    if (bytes.front() == '\n')
        return {bytes.first(0), bytes.sliced(1)};

    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    const char *cursor = begin;
    while (cursor < end) {
        const char *lf = static_cast<const char *>(std::memchr(cursor, '\n', size_t(end - cursor)));
        if (!lf)
            break;
        if (lf + 1 < end && lf[1] == '\n')
            return {QByteArrayView(begin, lf), QByteArrayView(lf + 2, end)};
        if (lf + 2 < end && lf[1] == '\r' && lf[2] == '\n')
            return {QByteArrayView(begin, lf), QByteArrayView(lf + 3, end)};
        cursor = lf + 1;
    }
    return {bytes, QByteArrayView()};
}

// multipart-body = [preamble] 1*(LF "--" boundary [anything] LF part) LF "--" boundary "--" [epilogue]
// Tolerated: anything after the boundary on its line (transport padding, or a longer boundary that merely
// starts with ours), bare LF line ends, and a missing closing line (the last part runs to the end).
QList<QByteArrayView> split(QByteArrayView data, QStringView boundary)
{
    QList<QByteArrayView> parts;
    const QByteArray delimiter = "--" + boundary.toUtf8();
    if (data.size() < delimiter.size())
        return parts;

    qsizetype openPart = -1;
    const auto closePart = [&](qsizetype partEnd) {
        if (openPart < 0)
            return;
        qsizetype end = partEnd;
        // The line break before a boundary line belongs to the boundary (RFC 2046 section 5.1.1).
        if (end > openPart && data[end - 1] == '\n') {
            --end;
            if (end > openPart && data[end - 1] == '\r')
                --end;
        }
        parts.append(data.sliced(openPart, qMax<qsizetype>(0, end - openPart)));
        openPart = -1;
    };

    qsizetype from = 0;
    while (from <= data.size() - delimiter.size()) {
        const qsizetype at = data.indexOf(delimiter, from);
        if (at < 0)
            break;
        if (at > 0 && data[at - 1] != '\n') {
            from = nextLineStart(data, at);
            continue;
        }
        closePart(at);
        const bool closing = startsWithAt(data, at + delimiter.size(), "--");
        if (closing)
            return parts;
        from = nextLineStart(data, at + delimiter.size());
        openPart = from;
    }
    closePart(data.size());
    return parts;
}

void parseChildren(MIMEPart &part, int depth, int totalDepth)
{
    if (depth >= maxDepth)
        return;

    if (part.contentType.startsWith(u"multipart/")) {
        const QString boundary = part.params.value(u"boundary"_qs);
        if (boundary.isEmpty())
            return;
        const QList<QByteArrayView> chunks = split(part.rawBody, boundary);
        part.children.reserve(chunks.size());
        for (QByteArrayView chunk : chunks) {
            auto child = std::make_shared<MIMEPart>(makePart(part.rawBody, chunk));
            parseChildren(*child, depth + 1, totalDepth + 1);
            part.children.append(std::move(child));
        }
        return;
    }

    // Past the total limit a nested message stays a leaf, which the parsed message offers as an attachment.
    if (part.contentType == u"message/rfc822" && part.disposition != u"attachment" && totalDepth < maxTotalDepth) {
        const QByteArray message = part.decodedBody();
        auto root = std::make_shared<MIMEPart>(makePart(message, message));
        // A nested message counts its own multipart depth afresh.
        parseChildren(*root, 0, totalDepth + 1);
        part.children.append(std::move(root));
    }
}

MIMEPart parse(const QByteArray &message)
{
    MIMEPart root = makePart(message, message);
    parseChildren(root, 0, 0);
    return root;
}

} // namespace MIMEParser
