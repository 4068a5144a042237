/*
 * Gathers one server response as it arrives, text lines and the literal bytes they announce, and
 * turns it into an IMAPResponse with Tokenizer. The caller feeds lines to addLine. When addLine
 * returns a length, the caller reads that many bytes for addLiteral. take builds the response and
 * resets the state for the next one. Limits on a literal and on the total size are checked as each
 * line arrives.
 */
#include "IMAPResponseAssembler.h"

#include "MailError.h"
#include "Tokenizer.h"

#include <limits>

std::optional<qint64> IMAPResponseAssembler::addLine(QByteArray line)
{
    // Only the first line's opening bytes are kept, for code and statusText.
    if (segments.isEmpty())
        kept = QString::fromUtf8(line.left(keptLineBytes));
    total += line.size();
    const auto length = literalLength(line);
    segments.append(Segment{Segment::Kind::text, std::move(line)});
    if (!length)
        return std::nullopt;
    if (*length > maxLiteralBytes)
        throw MailError::protocolError(u"a literal of %1 bytes is too large"_qs.arg(*length));
    // The announced literal is counted before its bytes are read, so an oversized response is
    // refused early.
    total += *length;
    if (total > maxResponseBytes)
        throw MailError::protocolError(u"the response is too large"_qs);
    return length;
}

void IMAPResponseAssembler::addLiteral(QByteArray bytes)
{
    segments.append(Segment{Segment::Kind::literal, std::move(bytes)});
}

IMAPResponse IMAPResponseAssembler::take()
{
    IMAPResponse response = responseFrom(std::move(segments), kept);
    segments.clear();
    kept.clear();
    total = 0;
    return response;
}

std::optional<qint64> IMAPResponseAssembler::literalLength(const QByteArray &line)
{
    if (!line.endsWith('}'))
        return std::nullopt;
    const qsizetype open = line.lastIndexOf('{');
    if (open < 0)
        return std::nullopt;
    qsizetype end = line.size() - 1;
    // "{5}" and the non-synchronising "{5+}" both give 5. "{}" and "{+}" give nothing, and the
    // line is then plain text.
    if (end > open + 1 && line[end - 1] == '+')
        --end;
    if (end <= open + 1)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = open + 1; i < end; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        // A length that would overflow qint64 is treated as no literal at all.
        if (value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

IMAPResponse IMAPResponseAssembler::responseFrom(QList<Segment> segments, const QString &kept)
{
    IMAPResponse response;
    if (segments.isEmpty())
        return response;
    const QByteArray &first = segments.constFirst().bytes;
    const qsizetype space = first.indexOf(' ');
    response.tag = QString::fromUtf8(space < 0 ? first : first.left(space));
    // A continuation request has no tokens; its line is the whole kept text.
    if (response.tag == u"+"_qs) {
        response.line = kept;
        return response;
    }
    // The tokens start after the tag: a text line is read from there rather than copied.
    const qsizetype start = space < 0 ? first.size() : space + 1;
    const bool startsWithText = segments.constFirst().kind == Segment::Kind::text;
    // A first segment that is a literal is cut past the tag, because Tokenizer's offset skips only
    // into text.
    if (!startsWithText)
        segments.first().bytes = segments.constFirst().bytes.mid(start);
    Tokenizer tokenizer(std::move(segments));
    if (startsWithText)
        tokenizer.offset = start;
    response.tokens = tokenizer.parseAll();
    response.malformed = tokenizer.malformed();
    if (tokenizer.tooDeep())
        throw MailError::protocolError(u"lists nested more than %1 deep"_qs.arg(Tokenizer::maxDepth));
    const qsizetype keptSpace = kept.indexOf(u' ');
    // line drops the tag and its space, or is empty when the kept text has no space.
    response.line = keptSpace < 0 ? QString() : kept.mid(keptSpace + 1);
    return response;
}
