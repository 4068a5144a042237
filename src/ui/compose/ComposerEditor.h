#pragma once

#include "TextView.h"

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QTextCharFormat>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class ComposerModel;
#include "ComposerSession.h"

// The binding between a QML TextEdit and a composer's body. Qt cannot give a TextEdit a document of
// ours, so the edit's own document becomes the body: it starts as a copy of the model's initial body
// (not undoable), the model reads and changes it from then on, and a TextView over it carries the
// selection the edit reports. A format chosen at a caret (Ctrl+B before typing) goes into the
// characters typed next there, all of them one undo step, and is dropped when the caret moves away.
class ComposerEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ComposerSession *session READ session WRITE setSession NOTIFY bound)
    Q_PROPERTY(QQuickTextDocument *textDocument READ textDocument WRITE setTextDocument NOTIFY bound)
    // In pixels. Set only for an edit that is no composer's: its own text stays, at this size.
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY bound)
    // Where the edit should put its selection after a command moved it.
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionMoved)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionMoved)

public:
    explicit ComposerEditor(QObject *parent = nullptr);
    ~ComposerEditor() override;

    ComposerSession *session() const { return m_session; }
    void setSession(ComposerSession *session);
    QQuickTextDocument *textDocument() const { return m_textDocument; }
    void setTextDocument(QQuickTextDocument *document);
    double fontSize() const;
    void setFontSize(double pixels);
    int selectionStart() const { return m_view ? m_view->selectionStart() : 0; }
    int selectionEnd() const { return m_view ? m_view->selectionEnd() : 0; }

    // The TextView the formatting commands act on; null until both ends are bound.
    TextView *view() const { return m_view.get(); }

    // The edit's selection moved (or its caret).
    Q_INVOKABLE void select(int start, int end);

    // The body's four format keys.
    Q_INVOKABLE void toggleBold();
    Q_INVOKABLE void toggleItalic();
    Q_INVOKABLE void toggleUnderline();

    // Text typed at the caret; true when it went in here, in the typing format set at the caret,
    // false when the edit should insert it itself.
    Q_INVOKABLE bool type(const QString &text);
    // Return in the body: true when a list took it (a new item, or the end of the list).
    Q_INVOKABLE bool newParagraph();
    // Text that goes in as if typed (dictated or pasted words): in place of the selection, in the
    // typing format, one undo step, the caret after it.
    void insertText(const QString &text);

    // Runs a formatting command on the body; a caret keeps the typing format it sets for the next
    // characters typed there.
    void command(const std::function<void(TextView &)> &run);

signals:
    void bound();
    void selectionMoved();

private:
    void bind();
    // After a command: a caret keeps its new typing format for the next characters typed there.
    void afterCommand();

    QPointer<ComposerSession> m_session;
    QPointer<QQuickTextDocument> m_textDocument;
    QPointer<QTextDocument> m_document;
    std::unique_ptr<TextView> m_view;
    std::optional<double> m_fontSize;
    // The typing format set at a caret, the caret it was set at, and the end of what was typed there.
    std::optional<QTextCharFormat> m_typing;
    int m_typingAt = 0;
    int m_typedEnd = 0;
};
