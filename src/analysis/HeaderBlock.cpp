#include "HeaderBlock.h"

#include "Charset.h"
#include "LineBreak.h"
#include "UnicodeText.h"

#include <QVarLengthArray>

namespace {

// Tab, space and the other Unicode space separators; never a line break.
bool isBlank(QChar c)
{
    return UnicodeText::isHorizontalSpace(c.unicode());
}

QStringView trimBlanks(QStringView text)
{
    const QChar *begin = text.data();
    const QChar *end = begin + text.size();
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    return QStringView(begin, end);
}

// Reads one line from `cursor`; CR LF, a lone CR and a lone LF each end a line.
QStringView nextLine(const QChar *&cursor, const QChar *end)
{
    const QChar *start = cursor;
    while (cursor < end && *cursor != u'\n' && *cursor != u'\r')
        ++cursor;
    const QStringView line(start, cursor);
    if (cursor < end && *cursor == u'\r')
        ++cursor;
    if (cursor < end && *cursor == u'\n')
        ++cursor;
    return line;
}

// The fields of `text`, which holds one field (its first line) or none, with its continuation lines.
void appendFields(QStringView text, QList<HeaderField> &fields)
{
    const QChar *cursor = text.data();
    const QChar *end = cursor + text.size();

    // The pending field's value is kept as views into `text` (the text after the colon, then each trimmed
    // continuation line) and joined once: appending line by line reallocates a long folded value (thousands
    // of continuation lines occur in hostile mail) on every line.
    bool pending = false;
    QStringView name;
    QVarLengthArray<QStringView, 8> pieces;
    const auto emitPending = [&] {
        if (!pending)
            return;
        if (pieces.size() == 1) {
            fields.append(HeaderField{name.toString(), trimBlanks(pieces.front()).toString()});
            return;
        }
        qsizetype length = pieces.size() - 1;
        for (QStringView piece : pieces)
            length += piece.size();
        QString value;
        value.reserve(length);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                value.append(u' ');
            value.append(pieces[i]);
        }
        const QStringView trimmed = trimBlanks(value);
        if (trimmed.size() != value.size()) {
            const qsizetype leading = trimmed.data() - value.constData();
            value.truncate(leading + trimmed.size());
            value.remove(0, leading);
        }
        fields.append(HeaderField{name.toString(), value});
    };

    while (cursor < end) {
        const QStringView line = nextLine(cursor, end);
        if (line.isEmpty())
            continue;
        if (line.front() == u' ' || line.front() == u'\t') {
            if (pending)
                pieces.append(trimBlanks(line));
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        emitPending();
        pending = true;
        name = trimBlanks(line.first(colon));
        pieces.clear();
        pieces.append(line.sliced(colon + 1));
    }
    emitPending();
}

// Whether the line at `at` starts a field: not a continuation, and holding a colon.
bool startsField(QByteArrayView bytes, qsizetype at, qsizetype lineEnd)
{
    if (at == lineEnd || bytes[at] == ' ' || bytes[at] == '\t')
        return false;
    return QByteArrayView(bytes.data() + at, lineEnd - at).contains(':');
}

} // namespace

// field = name ":" value CRLF *(WSP value CRLF)
// Tolerated: every line end LineBreak knows, blank lines between fields, lines without a colon (skipped),
// names with blanks or non-ASCII, and 8-bit values. Each field's bytes are read on their own, as UTF-8,
// else Windows-1252: one Latin-1 field must not turn the UTF-8 fields beside it into mojibake.
HeaderBlock HeaderBlock::parse(QByteArrayView bytes)
{
    HeaderBlock block;
    // Valid UTF-8 (all ASCII included) reads the same whole or field by field.
    if (bytes.isValidUtf8()) {
        appendFields(Charset::decode(QByteArray::fromRawData(bytes.data(), bytes.size()), u"utf-8"_qs), block.fields);
        return block;
    }
    qsizetype fieldStart = -1;
    const auto readField = [&](qsizetype fieldEnd) {
        if (fieldStart < 0)
            return;
        const QByteArray field = QByteArray::fromRawData(bytes.data() + fieldStart, fieldEnd - fieldStart);
        appendFields(Charset::decode(field, u"utf-8"_qs), block.fields);
    };
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype lineEnd = LineBreak::find(bytes, at);
        if (startsField(bytes, at, lineEnd)) {
            readField(at);
            fieldStart = at;
        }
        at = lineEnd + qMax<qsizetype>(1, LineBreak::lengthAt(bytes, lineEnd));
    }
    readField(bytes.size());
    return block;
}

std::optional<QString> HeaderBlock::value(QStringView name) const
{
    for (const HeaderField &field : fields) {
        // Qt's case-insensitive compare finds only names of equal length equal; testing the length first
        // spares most fields the folding compare.
        if (field.name.size() == name.size() && QStringView(field.name).compare(name, Qt::CaseInsensitive) == 0)
            return field.value;
    }
    return std::nullopt;
}
