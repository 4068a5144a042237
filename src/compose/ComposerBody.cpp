#include "ComposerBody.h"

#include "RichText.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include <utility>

namespace ComposerBody {

namespace {

// The secondary text colour the signature is shown in; mail HTML leaves it out, so recipients see
// their own default colour.
const QColor secondaryText(0x8e, 0x8e, 0x93);

bool markedFormat(const QTextCharFormat &format)
{
    return format.hasProperty(RichText::FCSignature);
}

// Whether the text at one end of a block carries the mark; an empty block answers with its own format.
bool markedEnd(const QTextBlock &block, bool atEnd)
{
    if (block.length() <= 1)
        return markedFormat(block.charFormat());
    QTextBlock::iterator it = block.begin();
    QTextFragment chosen = it.fragment();
    if (atEnd) {
        for (; !it.atEnd(); ++it)
            chosen = it.fragment();
    }
    return markedFormat(chosen.charFormat());
}

// The marked ranges as (start, end), contiguous ones merged. A paragraph break inside the signature
// belongs to it when the text on both sides does.
QList<std::pair<int, int>> markedRanges(const QTextDocument &document)
{
    QList<std::pair<int, int>> ranges;
    auto add = [&ranges](int start, int end) {
        if (!ranges.isEmpty() && ranges.last().second == start)
            ranges.last().second = end;
        else
            ranges.append({start, end});
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (markedFormat(fragment.charFormat()))
                add(fragment.position(), fragment.position() + fragment.length());
        }
        const QTextBlock next = block.next();
        if (next.isValid() && markedEnd(block, true) && markedEnd(next, false)) {
            const int separator = block.position() + block.length() - 1;
            add(separator, separator + 1);
        }
    }
    return ranges;
}

} // namespace

void insertDocument(QTextCursor &cursor, const QTextDocument &piece)
{
    cursor.insertFragment(QTextDocumentFragment(&piece));
}

void insertSignature(QTextCursor &cursor, const Signature &signature, double composeFontSize)
{
    std::unique_ptr<QTextDocument> block = signature.isHTML ? RichText::attributed(signature.text, composeFontSize)
                                                            : RichText::plain(signature.text, composeFontSize);
    QTextCharFormat mark;
    mark.setProperty(RichText::FCSignature, true);
    mark.setForeground(secondaryText);
    QTextCursor all(block.get());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(mark);
    for (QTextBlock each = block->begin(); each.isValid(); each = each.next())
        QTextCursor(each).mergeBlockCharFormat(mark);
    insertDocument(cursor, *block);
}

void removeSignatures(QTextDocument &document)
{
    const QList<std::pair<int, int>> ranges = markedRanges(document);
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->first);
        cursor.setPosition(it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // Text typed where the block was must not inherit its mark.
        QTextCharFormat left = cursor.blockCharFormat();
        if (markedFormat(left)) {
            left.clearProperty(RichText::FCSignature);
            left.clearForeground();
            cursor.setBlockCharFormat(left);
        }
    }
}

bool hasSignature(const QTextDocument &document)
{
    return !markedRanges(document).isEmpty();
}

std::optional<int> signatureStart(const QTextDocument &document)
{
    const QList<std::pair<int, int>> ranges = markedRanges(document);
    return ranges.isEmpty() ? std::nullopt : std::optional<int>(ranges.first().first);
}

QString userText(const QTextDocument &document)
{
    // Plain-text positions are document positions: each paragraph break is one character in both.
    QString text = document.toPlainText();
    const QList<std::pair<int, int>> ranges = markedRanges(document);
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it)
        text.remove(it->first, it->second - it->first);
    return text;
}

} // namespace ComposerBody
