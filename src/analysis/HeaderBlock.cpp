#include "HeaderBlock.h"

#include "Charset.h"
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

} // namespace

// field = name ":" value CRLF *(WSP value CRLF)
// Tolerated: bare LF or CR line ends, blank lines between fields, lines without a colon (skipped), names
// with blanks or non-ASCII, and 8-bit values (read as UTF-8, else Windows-1252).
HeaderBlock HeaderBlock::parse(QByteArrayView bytes)
{
    HeaderBlock block;
    const QString text = Charset::decode(QByteArray::fromRawData(bytes.data(), bytes.size()), u"utf-8"_qs);
    const QChar *cursor = text.constData();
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
            block.fields.append(HeaderField{name.toString(), trimBlanks(pieces.front()).toString()});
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
        block.fields.append(HeaderField{name.toString(), value});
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
    return block;
}

std::optional<QString> HeaderBlock::value(QStringView name) const
{
    for (const HeaderField &field : fields) {
        if (QStringView(field.name).compare(name, Qt::CaseInsensitive) == 0)
            return field.value;
    }
    return std::nullopt;
}
