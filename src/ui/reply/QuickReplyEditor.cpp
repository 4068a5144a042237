#include "QuickReplyEditor.h"

#include "TextFormat.h"
#include "TextView.h"

#include <QAbstractTextDocumentLayout>
#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The edit's text inset above and below (2 each) and the rest of the line box (4).
constexpr qreal heightAroundText = 8;
// Differences below this are layout noise; publishing them would start a resize loop.
constexpr qreal heightTolerance = 0.5;

} // namespace

bool QuickReplyEditor::sameText(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QuickReplyEditor::QuickReplyEditor(std::function<QString()> text, std::function<void(const QString &)> write,
                                   QObject *parent)
    : QObject(parent)
    , m_text(std::move(text))
    , m_write(std::move(write))
{
    m_binding.setFontSize(fontSize());
    connect(&m_binding, &ComposerEditor::selectionMoved, this, &QuickReplyEditor::selectionMoved);
}

void QuickReplyEditor::attach(QQuickTextDocument *document)
{
    QTextDocument *edit = document ? document->textDocument() : nullptr;
    if (!edit || edit == m_document)
        return;
    m_binding.setTextDocument(document);
    m_document = edit;
    if (const QString text = m_text(); !text.isEmpty()) {
        // The starting text is no edit of the user's: no undo step, and no notice back to the host (the
        // editor listens only from below on).
        edit->setUndoRedoEnabled(false);
        QTextCursor all(edit);
        all.select(QTextCursor::Document);
        all.insertText(text, QTextCharFormat());
        edit->setUndoRedoEnabled(true);
    }
    connect(edit, &QTextDocument::contentsChanged, this, &QuickReplyEditor::changedByView);
    // The content's height also changes when the edit is laid out at a new width.
    if (QAbstractTextDocumentLayout *layout = edit->documentLayout())
        connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, &QuickReplyEditor::measure);
    measure();
    refresh();
}

TextView *QuickReplyEditor::textView() const
{
    TextView *view = m_binding.view();
    return m_document && view && view->document() ? view : nullptr;
}

QTextDocument *QuickReplyEditor::document() const { return m_document; }

void QuickReplyEditor::changedByView()
{
    if (!m_document)
        return;
    if (const QString text = m_document->toPlainText(); !sameText(text, m_text()))
        m_write(text);
    measure();
}

void QuickReplyEditor::hostChanged()
{
    if (!m_document)
        return;
    const QString text = m_text();
    if (sameText(m_document->toPlainText(), text))
        return;
    {
        // One undo step and one change notice, which finds both texts equal and writes nothing back.
        QTextCursor all(m_document);
        all.beginEditBlock();
        all.select(QTextCursor::Document);
        all.insertText(text, QTextCharFormat());
        all.endEditBlock();
    }
    const int end = int(std::min(text.size(), qsizetype(m_document->characterCount() - 1)));
    m_binding.select(end, end);
    emit selectionMoved();
    measure();
}

void QuickReplyEditor::measure()
{
    if (!m_document || !m_document->documentLayout())
        return;
    settle(m_document->documentLayout()->documentSize().height());
}

void QuickReplyEditor::settle(qreal usedHeight)
{
    const qreal clamped = std::min(maxHeight, std::max(minHeight, usedHeight + heightAroundText));
    if (std::abs(clamped - m_height) <= heightTolerance)
        return;
    m_height = clamped;
    emit heightChanged();
}

void QuickReplyEditor::refresh()
{
    const TextView *view = textView();
    if (!view)
        return;
    const QTextCharFormat current = TextFormat::current(*view);
    const FormatState state{TextFormat::has(*view, TextFormat::Trait::bold),
                            TextFormat::has(*view, TextFormat::Trait::italic),
                            TextFormat::isUnderlined(current),
                            current.fontStrikeOut(),
                            TextFormat::currentFamily(*view),
                            TextFormat::currentAlignment(*view) & Qt::AlignHorizontal_Mask};
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void QuickReplyEditor::apply(const std::function<void(TextView &)> &command)
{
    if (!textView())
        return;
    m_binding.command(command);
    emit focusWanted();
    refresh();
}

void QuickReplyEditor::select(int start, int end)
{
    m_binding.select(start, end);
    refresh();
}

bool QuickReplyEditor::type(const QString &text) { return m_binding.type(text); }

bool QuickReplyEditor::returnKey(int modifiers)
{
    // Caps Lock and the keypad flag are no reason for a line break.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return onReturn && onReturn();
}

bool QuickReplyEditor::escapeKey() { return onEscape && onEscape(); }
