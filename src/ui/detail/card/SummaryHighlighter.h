#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QSyntaxHighlighter;

// Colours the facts of a summary shown in a plain-text editor: each span found in the text takes the
// colour of its position in turn. Only the colour changes, and the text is never read as markup.
class SummaryHighlighter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The `textDocument` of the TextEdit that shows the summary.
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY changed)
    Q_PROPERTY(QStringList names READ names WRITE setNames NOTIFY changed)

public:
    explicit SummaryHighlighter(QObject *parent = nullptr);
    ~SummaryHighlighter() override;

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    const QStringList &names() const { return m_names; }
    void setNames(const QStringList &names);

signals:
    void changed();

private:
    void rebuild();

    QPointer<QQuickTextDocument> m_document;
    QStringList m_names;
    QPointer<QSyntaxHighlighter> m_highlighter;
};
