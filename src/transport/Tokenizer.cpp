#include "Tokenizer.h"

Tokenizer::Tokenizer(QList<Segment> segments_) : segments(std::move(segments_)) {}

QList<IMAPValue> Tokenizer::parseAll()
{
    QList<IMAPValue> values;
    while (auto v = next())
        values.append(std::move(*v));
    return values;
}

std::optional<IMAPValue> Tokenizer::next()
{
    return nextAt(0);
}

void Tokenizer::advanceSegment()
{
    ++segmentIndex;
    offset = 0;
}

std::optional<QByteArray> Tokenizer::current()
{
    while (segmentIndex < segments.size()) {
        const Segment &s = segments.at(segmentIndex);
        if (s.kind == Segment::Kind::literal)
            return std::nullopt;
        if (offset < s.bytes.size())
            return s.bytes;
        advanceSegment();
    }
    return std::nullopt;
}

// Skips white space and used-up text segments. True when the position is at a byte of a text
// segment or at a literal segment; false at the end.
bool Tokenizer::skipToUsefulByte()
{
    while (segmentIndex < segments.size()) {
        const Segment &s = segments.at(segmentIndex);
        if (s.kind == Segment::Kind::literal)
            return true;
        while (offset < s.bytes.size()) {
            const char c = s.bytes[offset];
            if (c != ' ' && c != '\r' && c != '\n')
                return true;
            ++offset;
        }
        advanceSegment();
    }
    return false;
}

// quoted = DQUOTE *(QUOTED-CHAR / "\" quoted-specials) DQUOTE; a backslash escapes whatever byte
// follows in the same line, and a line that ends first ends the string.
IMAPValue Tokenizer::quoted(const QByteArray &bytes)
{
    ++offset;
    // Most strings hold no escape: take them in one piece.
    const char *begin = bytes.constData() + offset;
    const char *end = bytes.constData() + bytes.size();
    const char *p = begin;
    while (p < end && *p != '"' && *p != '\\')
        ++p;
    if (p == end || *p == '"') {
        QByteArray out(begin, p - begin);
        offset = (p - bytes.constData()) + (p == end ? 0 : 1);
        return IMAPValue::string(std::move(out));
    }
    QByteArray out(begin, p - begin);
    offset = p - bytes.constData();
    while (offset < bytes.size()) {
        const char c = bytes[offset];
        if (c == '"') {
            ++offset;
            return IMAPValue::string(std::move(out));
        }
        if (c == '\\' && offset + 1 < bytes.size()) {
            out.append(bytes[offset + 1]);
            offset += 2;
            continue;
        }
        out.append(c);
        ++offset;
    }
    return IMAPValue::string(std::move(out));
}

// An atom runs to a space, CR, LF, "(" or ")" outside brackets, so section specifiers such as
// BODY[HEADER.FIELDS (FROM)]<0> stay one atom.
IMAPValue Tokenizer::atom(const QByteArray &bytes)
{
    const qsizetype start = offset;
    int depth = 0;
    while (offset < bytes.size()) {
        const char c = bytes[offset];
        if (depth == 0 && (c == ' ' || c == '\r' || c == '\n' || c == '(' || c == ')'))
            break;
        if (c == '[')
            ++depth;
        else if (c == ']' && depth > 0)
            --depth;
        ++offset;
    }
    const QByteArrayView raw(bytes.constData() + start, offset - start);
    if (raw.size() == 3 && raw.compare("NIL", Qt::CaseInsensitive) == 0)
        return IMAPValue::nilValue();
    return IMAPValue::atom(QString::fromUtf8(raw));
}

std::optional<IMAPValue> Tokenizer::nextAt(int depth)
{
    // A loop, not recursion, for dropped literal markers: a line of "{}{}{}..." must not grow the stack.
    while (skipToUsefulByte()) {
        const Segment &s = segments.at(segmentIndex);
        if (s.kind == Segment::Kind::literal) {
            IMAPValue v = IMAPValue::string(s.bytes);
            advanceSegment();
            return v;
        }
        const QByteArray &bytes = s.bytes;
        switch (bytes[offset]) {
        case '"':
            return quoted(bytes);
        case '(': {
            ++offset;
            if (depth >= maxDepth) {
                // Give up on the rest of the response; readResponse refuses it as too deep.
                tooDeep_ = true;
                segmentIndex = segments.size();
                offset = 0;
                return IMAPValue::list({});
            }
            QList<IMAPValue> elements;
            bool closed = false;
            while (skipToUsefulByte()) {
                const Segment &cur = segments.at(segmentIndex);
                if (cur.kind == Segment::Kind::text && cur.bytes[offset] == ')') {
                    ++offset;
                    closed = true;
                    break;
                }
                auto v = nextAt(depth + 1);
                if (!v)
                    break;
                if (v->isAtom() && v->atomText() == u")"_qs) {
                    closed = true;
                    break;
                }
                elements.append(std::move(*v));
            }
            if (!closed)
                malformed_ = true;
            return IMAPValue::list(std::move(elements));
        }
        case ')':
            ++offset;
            if (depth == 0)
                malformed_ = true;
            return IMAPValue::atom(u")"_qs);
        case '{': {
            const qsizetype close = bytes.indexOf('}', offset);
            offset = close < 0 ? bytes.size() : close + 1;
            if (segmentIndex + 1 < segments.size() && segments.at(segmentIndex + 1).kind == Segment::Kind::literal) {
                IMAPValue v = IMAPValue::string(segments.at(segmentIndex + 1).bytes);
                segmentIndex += 2;
                offset = 0;
                return v;
            }
            malformed_ = true;
            continue;
        }
        default:
            return atom(bytes);
        }
    }
    return std::nullopt;
}
