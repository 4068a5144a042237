/*
 * Colours name spans in a summary shown in a QML text editor. SummaryHighlighter holds the
 * document and the names. Each change to either deletes the current SpanHighlighter and, when a
 * document is set, builds a new one on it. That highlighter colours each paragraph with the spans
 * HighlightedSummary finds in the whole text.
 */
#include "SummaryHighlighter.h"

#include "HighlightedSummary.h"

#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QTextDocument>

namespace {

// Spans are found in the whole text and laid onto each paragraph where they fall.
class SpanHighlighter : public QSyntaxHighlighter {
public:
    SpanHighlighter(QTextDocument *document, QStringList names) : QSyntaxHighlighter(document), m_names(std::move(names))
    {
        // Colours text already in the document at once, without waiting for an edit.
        rehighlight();
    }

protected:
    void highlightBlock(const QString &) override
    {
        const QTextBlock block = currentBlock();
        // A summary is a few lines: reading the whole text again per paragraph costs nothing.
        const QString text = document()->toPlainText();
        // Spans are worked out again only when the text differs from the last run, or when the
        // last run found none.
        if (text != m_text || m_spans.isEmpty()) {
            m_text = text;
            m_spans = HighlightedSummary::spans(m_text, m_names);
        }
        const qsizetype start = block.position();
        const qsizetype end = start + block.length();
        // Each span is clipped to this paragraph. A span at 8 of length 5 over a paragraph at 10
        // of length 6 gives from 10 and to 13, so the format goes at offset 0 with length 3.
        for (qsizetype i = 0; i < m_spans.size(); ++i) {
            const auto [at, length] = m_spans.at(i);
            const qsizetype from = std::max(at, start);
            const qsizetype to = std::min(at + length, end);
            if (from < to)
                setFormat(int(from - start), int(to - from), QColor::fromRgb(HighlightedSummary::color(i)));
        }
    }

private:
    QStringList m_names;
    QString m_text;
    QList<HighlightedSummary::Span> m_spans;
};

} // namespace

SummaryHighlighter::SummaryHighlighter(QObject *parent) : QObject(parent) {}

SummaryHighlighter::~SummaryHighlighter() { delete m_highlighter; }

void SummaryHighlighter::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    rebuild();
}

void SummaryHighlighter::setNames(const QStringList &names)
{
    if (m_names == names)
        return;
    m_names = names;
    rebuild();
}

void SummaryHighlighter::rebuild()
{
    delete m_highlighter;
    if (m_document)
        m_highlighter = new SpanHighlighter(m_document->textDocument(), m_names);
    emit changed();
}
