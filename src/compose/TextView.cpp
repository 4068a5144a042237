/*
 * Keeps a selection over a borrowed document. select stores the clamped range and the formats in
 * force at its start; insert replaces that range through cursor(), which rebuilds a cursor from
 * the stored positions.
 */
#include "TextView.h"

#include <QTextDocument>

TextView::TextView(QTextDocument *document, double composeFontSize)
    : m_document(document)
    , m_composeFontSize(composeFontSize)
{ }

void TextView::select(int start, int end)
{
    if (!m_document)
        return;
    // The document's last position is after its final paragraph separator, which no selection may hold.
    const int limit = m_document->characterCount() - 1;
    // Reversed ends are swapped: select(9, 3) on a 6-character text (characterCount 7, limit 6)
    // gives [3, 6].
    m_start = std::clamp(std::min(start, end), 0, limit);
    m_end = std::clamp(std::max(start, end), 0, limit);
    QTextCursor at(m_document);
    at.setPosition(m_start);
    typingFormat = at.charFormat();
    typingBlockFormat = at.blockFormat();
}

void TextView::insert(const QString &text, const QTextCharFormat &format)
{
    if (!m_document || !editable)
        return;
    QTextCursor edit = cursor();
    edit.beginEditBlock();
    edit.insertText(text, format);
    edit.endEditBlock();
    m_start = m_end = edit.position();
}

QTextCursor TextView::cursor() const
{
    QTextCursor selection(m_document);
    selection.setPosition(m_start);
    selection.setPosition(m_end, QTextCursor::KeepAnchor);
    return selection;
}
