#pragma once

#include <QTextCharFormat>
#include <QTextCursor>

#include <QPointer>

class QTextDocument;

// What the formatting commands act on: a document, its selection and the format the next typed text takes.
// The document is borrowed, so the view can sit on the document of a live editor (a QML TextEdit's) as well as
// on one of its own; the editor tells the view where its selection is.
class TextView
{
public:
    explicit TextView(QTextDocument *document, double composeFontSize = 14);

    QTextDocument *document() const { return m_document; }
    // The compose font size of the settings, the size of text without a size of its own.
    double composeFontSize() const { return m_composeFontSize; }

    int selectionStart() const { return m_start; }
    int selectionEnd() const { return m_end; }
    // Selects [start, end) (clamped to the text); the typing format becomes that of the text before `start`.
    void select(int start, int end);

    QTextCharFormat typingFormat;
    // The paragraph format the next typed paragraph takes.
    QTextBlockFormat typingBlockFormat;

    // A read-only view refuses every change.
    bool editable = true;

    // Replaces the selection by `text` in `format` as one undo step; the caret ends after it.
    void insert(const QString &text, const QTextCharFormat &format);

    // A cursor over the selection.
    QTextCursor cursor() const;

private:
    QPointer<QTextDocument> m_document;
    double m_composeFontSize;
    int m_start = 0;
    int m_end = 0;
};
