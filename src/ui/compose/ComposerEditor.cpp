/*
 * Connects a QML text document to a composer session. bind fills the document once with the
 * model's initial body, wraps it in a TextView, and registers it with the model together with a
 * callback that returns the live cursor. Formatting commands run on the view, and on a collapsed
 * selection they store the resulting typing format together with the caret position. select and
 * type keep that pending format while the caret stays on the typed run, and type joins consecutive
 * characters into one undo step. The destructor detaches the document only if the model still
 * holds this one.
 */
#include "ComposerEditor.h"

#include "ComposerBody.h"
#include "ComposerModel.h"
#include "ComposerSession.h"
#include "MailStore.h"
#include "TextFormat.h"

#include <QTextCursor>
#include <QTextDocument>

ComposerEditor::ComposerEditor(QObject *parent) : QObject(parent) {}

ComposerEditor::~ComposerEditor()
{
    if (m_session) {
        // Another editor may have attached since; only this editor's own document is detached.
        if (const std::shared_ptr<ComposerModel> model = m_session->model(); model && model->editor() == m_document)
            model->attachEditor(nullptr);
    }
}

void ComposerEditor::setSession(ComposerSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    bind();
}

void ComposerEditor::setTextDocument(QQuickTextDocument *document)
{
    if (m_textDocument == document)
        return;
    m_textDocument = document;
    bind();
}

double ComposerEditor::fontSize() const
{
    if (m_fontSize)
        return *m_fontSize;
    const std::shared_ptr<ComposerModel> model = m_session ? m_session->model() : nullptr;
    // 14 is used when no size was set and there is no model to read settings from.
    return model ? model->store().settings().composeFontSize : 14;
}

void ComposerEditor::setFontSize(double pixels)
{
    // A size equal to the one already set triggers no rebind.
    if (m_fontSize == pixels)
        return;
    m_fontSize = pixels;
    bind();
}

void ComposerEditor::bind()
{
    const std::shared_ptr<ComposerModel> model = m_session ? m_session->model() : nullptr;
    QTextDocument *document = m_textDocument ? m_textDocument->textDocument() : nullptr;
    // Binding needs a model or an explicit font size, plus a document not already bound.
    if ((!model && !m_fontSize) || !document || document == m_document)
        return;
    m_document = document;
    if (model) {
        // The start is no edit of the user's: it cannot be undone.
        document->setUndoRedoEnabled(false);
        document->clear();
        QTextCursor start(document);
        // Inserted while undo is off and re-enabled afterwards, so the first undo cannot remove
        // the initial body.
        ComposerBody::insertDocument(start, model->initialBody());
        document->setUndoRedoEnabled(true);
    }
    m_view = std::make_unique<TextView>(document, fontSize());
    m_view->select(0, 0);
    if (model) {
        // The QPointer guard makes the callback return a null cursor once this editor is gone.
        model->attachEditor(document, [view = QPointer<ComposerEditor>(this)] {
            return view && view->m_view ? view->m_view->cursor() : QTextCursor();
        });
    }
    emit bound();
    emit selectionMoved();
}

void ComposerEditor::select(int start, int end)
{
    // Example: for a run typed from 10 to 13, select(13, 13) or select(10, 10) keeps the pending
    // format, while select(11, 11) or any range drops it.
    if (!m_view)
        return;
    // Moving the caret off the typed run drops a typing format not yet used.
    if (m_typing && !(start == end && (start == m_typingAt || start == m_typedEnd)))
        m_typing.reset();
    // Saved before select, which replaces the view's typing format.
    const QTextCharFormat typing = m_view->typingFormat;
    m_view->select(start, end);
    // The view takes the format of the text before the caret; one set here still waits for text.
    if (m_typing)
        m_view->typingFormat = typing;
}

void ComposerEditor::toggleBold()
{
    command([](TextView &view) { TextFormat::toggle(view, TextFormat::Trait::bold); });
}

void ComposerEditor::toggleItalic()
{
    command([](TextView &view) { TextFormat::toggle(view, TextFormat::Trait::italic); });
}

void ComposerEditor::toggleUnderline()
{
    command([](TextView &view) { TextFormat::toggle(view, TextFormat::Line::underline); });
}

void ComposerEditor::insertText(const QString &text)
{
    if (!m_view || text.isEmpty())
        return;
    m_view->insert(text, m_view->typingFormat);
    // Collapses after the inserted text through select, so the pending-format rules apply.
    select(m_view->selectionEnd(), m_view->selectionEnd());
    emit selectionMoved();
}

bool ComposerEditor::newParagraph()
{
    if (!m_view || !TextFormat::newParagraph(*m_view))
        return false;
    // A new paragraph discards any pending format.
    m_typing.reset();
    emit selectionMoved();
    return true;
}

void ComposerEditor::command(const std::function<void(TextView &)> &run)
{
    if (!m_view)
        return;
    run(*m_view);
    afterCommand();
}

void ComposerEditor::afterCommand()
{
    // Only on a collapsed selection; over a range the command has formatted the text itself.
    if (m_view->selectionStart() == m_view->selectionEnd()) {
        m_typing = m_view->typingFormat;
        m_typingAt = m_typedEnd = m_view->selectionStart();
    }
    emit selectionMoved();
}

bool ComposerEditor::type(const QString &text)
{
    // Takes the text only when a format is pending and the caret is collapsed at the end of the
    // typed run.
    if (!m_typing || !m_document || !m_view || !m_view->editable || text.isEmpty()
        || m_view->selectionStart() != m_view->selectionEnd() || m_view->selectionStart() != m_typedEnd)
        return false;
    for (const QChar character : text) {
        // Any non-printable character, such as a newline, makes the whole call refuse.
        if (!character.isPrint())
            return false;
    }
    QTextCursor at(m_document);
    // Example: typing "a" then "b" at 10: the "a" begins a block and moves m_typedEnd to 11, and
    // the "b" joins that block.
    at.setPosition(m_typedEnd);
    // The whole run typed at this caret is one undo step.
    if (m_typedEnd > m_typingAt)
        at.joinPreviousEditBlock();
    else
        at.beginEditBlock();
    at.insertText(text, *m_typing);
    at.endEditBlock();
    m_typedEnd = at.position();
    const QTextCharFormat typing = *m_typing;
    m_view->select(m_typedEnd, m_typedEnd);
    // Restored after select, which would otherwise take the format of the text before the caret.
    m_view->typingFormat = typing;
    emit selectionMoved();
    return true;
}
