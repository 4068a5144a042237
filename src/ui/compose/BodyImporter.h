#pragma once

#include "ComposerEditor.h"
#include "ComposerSession.h"

#include <QClipboard>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QMimeData;

// The one way outside content enters a composer: Ctrl+V and Shift+Insert in the body, the window
// menu's Paste and Paste and Match Style, the X11 middle-click paste and drops anywhere on the window. Qt's own paste would load the pictures pasted
// HTML names (file: reads the disk, http: the network) and keep javascript: links, so HTML passes
// the composer's rich-text import instead. Picture files and image data go inline at the body's
// selection; other files and folders dropped (or pasted as files) become attachments. What is dropped
// on the body goes in where it was dropped. While a draft uploads nothing is taken. The item accepts
// drops over the area it covers. Without a session (an edit that is no composer's) the files are handed
// out through `filesWanted` instead.
class BodyImporter : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ComposerSession *session READ session WRITE setSession NOTIFY boundChanged)
    Q_PROPERTY(ComposerEditor *editor READ editor WRITE setEditor NOTIFY boundChanged)
    // The TextEdit that shows the body.
    Q_PROPERTY(QQuickItem *body READ body WRITE setBody NOTIFY boundChanged)
    // A drag this item would take is over it.
    Q_PROPERTY(bool dragOver READ dragOver NOTIFY dragOverChanged)

public:
    explicit BodyImporter(QQuickItem *parent = nullptr);

    ComposerSession *session() const { return m_session; }
    void setSession(ComposerSession *session);
    ComposerEditor *editor() const { return m_editor; }
    void setEditor(ComposerEditor *editor);
    QQuickItem *body() const { return m_body; }
    void setBody(QQuickItem *body);
    bool dragOver() const { return m_dragOver; }

    // A key press in the body: true when it was a paste key and the clipboard went in here.
    Q_INVOKABLE bool pasteKey(int key, int modifiers);
    // The middle-click paste of the X11 selection; false where there is none.
    Q_INVOKABLE bool pasteSelection();
    // The menu's Paste: the clipboard as Ctrl+V takes it.
    bool pasteClipboard();
    // The menu's Paste and Match Style: the clipboard's text alone, in the typing format.
    bool pastePlain();

    // The importer that takes what is pasted into `body`, found among the items around it; null when
    // that text is no composer body.
    static BodyImporter *serving(const QQuickItem *body);

    // Takes `data` in at the body's selection; true when anything went in or was attached.
    bool take(const QMimeData &data);

    // Where a paste of each clipboard mode comes from; null where there is none (the X11 selection
    // elsewhere). The system clipboard unless a test sets another.
    std::function<const QMimeData *(QClipboard::Mode)> clipboard;

signals:
    void boundChanged();
    void dragOverChanged();
    // Files to attach, in the order given, when there is no session to attach them to.
    void filesWanted(const QList<QUrl> &files);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool paste(QClipboard::Mode mode);
    bool accepting() const;
    void setDragOver(bool over);
    // A drop on the body puts the caret where it was dropped.
    void caretAtDrop(QPointF at);

    QPointer<ComposerSession> m_session;
    QPointer<ComposerEditor> m_editor;
    QPointer<QQuickItem> m_body;
    bool m_dragOver = false;
};
