#pragma once

#include "ComposerEditor.h"
#include "FormatState.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQuickTextDocument;
class QTextDocument;
class TextView;

// The quick reply's rich-text editor over the composer's editor binding: keeps the host's plain text
// and the edit's content in step without loops, publishes the height the content needs and the
// formatting at the selection, and hands plain Return and Escape to the host. One per reply card.
class QuickReplyEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its reply card")
    Q_PROPERTY(double fontSize READ fontSize CONSTANT)
    Q_PROPERTY(qreal height READ height NOTIFY heightChanged)
    // Where the edit should put its selection after the editor moved it.
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionMoved)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionMoved)
    // The composer's binding over the edit, for the composer's paste and drop path.
    Q_PROPERTY(ComposerEditor *binding READ binding CONSTANT)

public:
    // In pixels, as every text size of the editors.
    static constexpr double fontSize() { return 13.5; }
    static constexpr qreal minHeight = 72;
    static constexpr qreal maxHeight = 200;

    // Two spellings of the same text (composed or decomposed accents) are the same reply.
    static bool sameText(const QString &a, const QString &b);

    // `text` reads the host's plain text, `write` replaces it.
    QuickReplyEditor(std::function<QString()> text, std::function<void(const QString &)> write,
                     QObject *parent = nullptr);

    // Asked on Return without Shift, Control, Alt or Meta, and on Escape: true consumes the key.
    std::function<bool()> onReturn;
    std::function<bool()> onEscape;

    // The edit's document; the host's text goes in without an undo step or a change notice.
    Q_INVOKABLE void attach(QQuickTextDocument *document);
    // The text view the commands act on; null before the edit is attached and after it went.
    TextView *textView() const;
    QTextDocument *document() const;
    ComposerEditor *binding() { return &m_binding; }

    const FormatState &state() const { return m_state; }
    qreal height() const { return m_height; }
    int selectionStart() const { return m_binding.selectionStart(); }
    int selectionEnd() const { return m_binding.selectionEnd(); }

    // The host's text changed: a different text replaces the content as one undoable edit and puts
    // the caret at its end.
    void hostChanged();
    // Reads the formatting at the selection into `state`.
    void refresh();
    // The command wrapper of the format bar: runs `command` on the text view, gives the edit the
    // keyboard back and refreshes `state`; nothing once the edit is gone.
    void apply(const std::function<void(TextView &)> &command);
    // Publishes the height for content `usedHeight` high: clamped to 72…200, and only when it moves
    // by more than half a point.
    void settle(qreal usedHeight);

    // The edit's selection moved.
    Q_INVOKABLE void select(int start, int end);
    // Text typed at the caret; true when it went in here, in a format chosen at the caret.
    Q_INVOKABLE bool type(const QString &text);
    // True when the key was consumed; otherwise the edit inserts its line break.
    Q_INVOKABLE bool returnKey(int modifiers);
    Q_INVOKABLE bool escapeKey();

signals:
    void stateChanged();
    void heightChanged();
    void selectionMoved();
    // The edit should take the keyboard focus.
    void focusWanted();

private:
    void changedByView();
    void measure();

    std::function<QString()> m_text;
    std::function<void(const QString &)> m_write;
    ComposerEditor m_binding;
    QPointer<QTextDocument> m_document;
    FormatState m_state;
    qreal m_height = minHeight;
};
