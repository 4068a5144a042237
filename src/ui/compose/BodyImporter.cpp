/*
 * Routes pasted and dropped content into a composer body. Paste keys, menu actions and drop events
 * all end in take, which sorts the MIME data by kind. Local files come first (picture files go
 * inline into the text view, other files go to the session's model or out through filesWanted),
 * then HTML through RichText's import with its pictures renamed into the target document, then raw
 * image data, then plain text. accepting gates every path: it needs an editor with a view and,
 * when a session is bound, a model that is neither saving a draft nor closing. Pastes read through
 * the replaceable clipboard function.
 */
#include "BodyImporter.h"

#include "ComposerEditor.h"
#include "ComposerModel.h"
#include "ComposerSession.h"
#include "RichText.h"
#include "TextFormat.h"
#include "Uuid.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocumentFragment>

namespace {

// Tries QImage, then QPixmap, then decoding the raw bytes; anything unreadable ends as a null
// QImage.
QImage imageOf(const QVariant &resource)
{
    if (resource.canConvert<QImage>())
        return resource.value<QImage>();
    if (resource.canConvert<QPixmap>())
        return resource.value<QPixmap>().toImage();
    return QImage::fromData(resource.toByteArray());
}

// The pictures of an imported piece (data: ones only) move into `target`'s own resources under the
// picture: scheme, so the live editor never resolves a URL of the pasted content itself.
void adoptPictures(QTextDocument &piece, QTextDocument &target)
{
    // One cursor is reused for every picture fragment in the piece.
    QTextCursor cursor(&piece);
    for (QTextBlock block = piece.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            // The picture is looked up in the piece under the name the format carries now.
            const QImage picture = imageOf(piece.resource(QTextDocument::ImageResource, QUrl(format.name())));
            // Each image fragment gets its own new name, even when two fragments share a source.
            const QUrl name(RichText::pictureScheme.toString() + u':' + Uuid::make());
            target.addResource(QTextDocument::ImageResource, name, picture);
            format.setName(name.toString());
            // Selects exactly the fragment's characters so that only their format is replaced by
            // the renamed one.
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

bool isPictureFile(const QString &path)
{
    // Must be a regular file that QImageReader can decode; folders and other files fail.
    return QFileInfo(path).isFile() && QImageReader(path).canRead();
}

} // namespace

BodyImporter::BodyImporter(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag, Qt Quick delivers no drag or drop events to the item.
    setFlag(ItemAcceptsDrops);
    clipboard = [](QClipboard::Mode mode) -> const QMimeData * {
        const QClipboard *system = QGuiApplication::clipboard();
        // Asking for the selection on a platform without one gives null, so the paste reports
        // false.
        return mode == QClipboard::Selection && !system->supportsSelection() ? nullptr : system->mimeData(mode);
    };
}

void BodyImporter::setSession(ComposerSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    // One signal serves all three bound properties.
    emit boundChanged();
}

void BodyImporter::setEditor(ComposerEditor *editor)
{
    if (m_editor == editor)
        return;
    m_editor = editor;
    emit boundChanged();
}

void BodyImporter::setBody(QQuickItem *body)
{
    if (m_body == body)
        return;
    m_body = body;
    emit boundChanged();
}

bool BodyImporter::accepting() const
{
    // Without an editor view there is nowhere to insert.
    if (!m_editor || !m_editor->view())
        return false;
    // An edit with no session still accepts content.
    if (!m_session)
        return true;
    const std::shared_ptr<ComposerModel> model = m_session->model();
    // A missing model refuses, as do draft saving and closing.
    return model && !model->savingDraft() && !model->closing();
}

void BodyImporter::setDragOver(bool over)
{
    if (m_dragOver == over)
        return;
    m_dragOver = over;
    emit dragOverChanged();
}

bool BodyImporter::pasteKey(int key, int modifiers)
{
    // A synthetic event lets QKeyEvent::matches test the key against the platform's standard Paste
    // bindings.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    if (!press.matches(QKeySequence::Paste))
        return false;
    // Claimed even when nothing goes in: Qt's own paste must never run on the body.
    paste(QClipboard::Clipboard);
    return true;
}

bool BodyImporter::pasteSelection()
{
    return paste(QClipboard::Selection);
}

bool BodyImporter::pasteClipboard()
{
    return paste(QClipboard::Clipboard);
}

bool BodyImporter::pastePlain()
{
    // Only the text is used, so it takes the editor's typing format rather than the source's
    // formatting.
    const QMimeData *data = clipboard ? clipboard(QClipboard::Clipboard) : nullptr;
    if (!accepting() || !data || !data->hasText() || data->text().isEmpty())
        return false;
    m_editor->insertText(data->text());
    return true;
}

BodyImporter *BodyImporter::serving(const QQuickItem *body)
{
    // The importer stands beside the body's editor, at some level above it.
    for (const QQuickItem *at = body ? body->parentItem() : nullptr; at; at = at->parentItem()) {
        // At each ancestor level only the direct children are checked, nearest level first; the
        // first importer bound to this body wins.
        for (QQuickItem *child : at->childItems()) {
            auto *importer = qobject_cast<BodyImporter *>(child);
            if (importer && importer->body() == body)
                return importer;
        }
    }
    return nullptr;
}

bool BodyImporter::paste(QClipboard::Mode mode)
{
    const QMimeData *data = clipboard ? clipboard(mode) : nullptr;
    // With no clipboard function or no data, take is never reached and the result is false.
    return data && take(*data);
}

bool BodyImporter::take(const QMimeData &data)
{
    if (!accepting())
        return false;
    TextView &view = *m_editor->view();
    // Collapses the selection to its end and tells the editor, so the caret sits after what went
    // in. It returns true so callers can return its result.
    const auto settle = [&] {
        const int caret = view.selectionEnd();
        m_editor->select(caret, caret);
        emit m_editor->selectionMoved();
        return true;
    };

    // Only files are attached: web addresses dropped beside them are left out, and a drop of web
    // addresses alone goes in as their text, as a text view takes it.
    QList<QUrl> urls = data.urls();
    urls.removeIf([](const QUrl &url) { return !url.isLocalFile(); });
    if (!urls.isEmpty()) {
        QList<QUrl> files;
        bool inline_ = false;
        for (const QUrl &url : urls) {
            // A readable picture that insertPicture still refuses becomes an attachment instead.
            if (isPictureFile(url.toLocalFile()) && TextFormat::insertPicture(view, url.toLocalFile()))
                inline_ = true;
            else
                files.append(url);
        }
        // accepting has already required a model whenever a session is bound.
        if (!files.isEmpty() && m_session)
            m_session->model()->addFiles(files);
        else if (!files.isEmpty())
            emit filesWanted(files);
        // The caret moves only when something went inline; attachments alone leave the selection
        // as it was.
        return inline_ ? settle() : true;
    }
    if (data.hasHtml()) {
        std::unique_ptr<QTextDocument> piece = RichText::attributed(data.html(), view.composeFontSize());
        // An import that comes out empty falls through to the image and text cases.
        if (!piece->isEmpty()) {
            // Done before inserting, so the inserted fragment names resources the target document
            // already holds.
            adoptPictures(*piece, *view.document());
            QTextCursor cursor = view.cursor();
            // The edit block makes the whole paste one undo step.
            cursor.beginEditBlock();
            cursor.insertFragment(QTextDocumentFragment(piece.get()));
            cursor.endEditBlock();
            // Puts the caret right after the inserted fragment.
            view.select(cursor.position(), cursor.position());
            return settle();
        }
    }
    if (data.hasImage() && TextFormat::insertPicture(view, qvariant_cast<QImage>(data.imageData())))
        return settle();
    // Empty text goes in as nothing and reports false.
    if (data.hasText() && !data.text().isEmpty()) {
        m_editor->insertText(data.text());
        return true;
    }
    return false;
}

void BodyImporter::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering runs the same test as moving, so dragOver is right from the first event.
    dragMoveEvent(event);
}

void BodyImporter::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Judged by the kinds of data present, not their content: a drag of empty text is accepted
    // here even though take later reports false.
    const bool taken = accepting() && data && (data->hasUrls() || data->hasHtml() || data->hasImage() || data->hasText());
    if (taken)
        event->acceptProposedAction();
    else
        event->ignore();
    setDragOver(taken);
}

void BodyImporter::dragLeaveEvent(QDragLeaveEvent *)
{
    setDragOver(false);
}

void BodyImporter::dropEvent(QDropEvent *event)
{
    setDragOver(false);
    // A drop made while a draft uploads is refused and nothing of it is read.
    if (!accepting() || !event->mimeData()) {
        event->ignore();
        return;
    }
    // The caret is moved before take, so the content goes in at the drop point.
    event->acceptProposedAction();
    caretAtDrop(event->position());
    take(*event->mimeData());
}

void BodyImporter::caretAtDrop(QPointF at)
{
    if (!m_body)
        return;
    // The drop position is mapped into the body's own coordinates.
    const QPointF inBody = mapToItem(m_body, at);
    int position = -1;
    // positionAt is called through the meta-object because the body is held only as a QQuickItem.
    // A point outside the body, a failed call or a negative position leaves the caret where it
    // was.
    if (!m_body->contains(inBody)
        || !QMetaObject::invokeMethod(m_body, "positionAt", Q_RETURN_ARG(int, position), Q_ARG(qreal, inBody.x()),
                                      Q_ARG(qreal, inBody.y()))
        || position < 0)
        return;
    // Reached only after accepting has passed, which guarantees an editor.
    m_editor->select(position, position);
    emit m_editor->selectionMoved();
}
