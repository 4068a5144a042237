#pragma once

#include "IMAPResponse.h"
#include "Segment.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Gathers one server response from its lines and the literals they announce, without any I/O:
// the client feeds it from the socket, the fuzz target from memory, so both read alike.
class IMAPResponseAssembler {
public:
    // A literal larger than this is refused as a protocol error (the connection is dropped):
    // no server reply may make the client allocate without bound.
    static constexpr qint64 maxLiteralBytes = 256LL * 1024 * 1024;
    // A whole response (lines and literals) larger than this is refused like an oversized literal.
    static constexpr qint64 maxResponseBytes = 2 * maxLiteralBytes;
    // The first line's first bytes kept as text: enough for every status text and response code.
    static constexpr qsizetype keptLineBytes = 400;

    // One line without its line end. Returns the length of the literal that must come next, or
    // nothing when the response is whole; throws MailError::protocolError past either bound.
    std::optional<qint64> addLine(QByteArray line);
    // The bytes of the literal the last line announced.
    void addLiteral(QByteArray bytes);
    // The response read so far; throws MailError::protocolError for lists nested too deep.
    IMAPResponse take();

    // literal = "{" number ["+"] "}" CRLF (RFC 3501, RFC 7888); anything else ends as plain text.
    static std::optional<qint64> literalLength(const QByteArray &line);
    // One response from its lines and literals (`kept`: the first line's first bytes as text).
    static IMAPResponse responseFrom(QList<Segment> segments, const QString &kept);

private:
    QList<Segment> segments;
    QString kept;
    qint64 total = 0;
};
