#pragma once

#include "DropItem.h"
#include "KeyedListModel.h"
#include "Note.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MailStore;

// The notes panel: the notes, pinned first and then the most recently edited, and the one open in
// the editor. Every change goes straight into the store's notes, which it saves a moment later; the
// stored order is never changed, only the shown one. Editors read a note's text once when they open
// it and write only what the user types, so opening a note leaves its date alone.
class NotesModel : public KeyedListModel<Note> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the rail panels")
    // The open note's id while the store holds it; empty otherwise.
    Q_PROPERTY(QString editorID READ editorID NOTIFY editorChanged)
    Q_PROPERTY(bool editorPinned READ editorPinned NOTIFY editorPinnedChanged)

public:
    enum Role { NoteIDRole = Qt::UserRole + 1, TitleRole, BodyRole, DateRole, PinnedRole, SelectedRole };
    Q_ENUM(Role)

    explicit NotesModel(MailStore &store, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Pinned first, then the latest edit; equal notes in stored order.
    static QList<Note> displayOrder(QList<Note> notes);

    const std::optional<QString> &selected() const { return m_selected; }
    QString editorID() const;
    bool editorPinned() const;

    // A new note at the front of the stored notes, opened.
    Q_INVOKABLE void create();
    // Whether the editor of `noteID` should put the caret in the title, the note being new; true
    // once per new note.
    Q_INVOKABLE bool takeNewNote(const QString &noteID);
    Q_INVOKABLE void select(const QString &noteID);
    Q_INVOKABLE void togglePin(const QString &noteID);
    // A composer for a new message with the note's title as subject and its text as body.
    Q_INVOKABLE void sendAsEmail(const QString &noteID);
    // From the row menu: the open note closes only when it is the one deleted.
    Q_INVOKABLE void remove(const QString &noteID);
    // From the editor: the open note.
    Q_INVOKABLE void removeOpen();
    // The stored text, empty for a note the store no longer holds.
    Q_INVOKABLE QString title(const QString &noteID) const;
    Q_INVOKABLE QString body(const QString &noteID) const;
    // A user's edit: the text, and the note's date set to now.
    Q_INVOKABLE void setTitle(const QString &noteID, const QString &text);
    Q_INVOKABLE void setBody(const QString &noteID, const QString &text);

    QList<DropItem> menuItems(const QString &noteID);
    Q_INVOKABLE bool openMenu(const QString &noteID, QQuickItem *over, double x, double y);

signals:
    void editorChanged();
    void editorPinnedChanged();

protected:
    QString rowID(const Note &row) const override { return row.id; }

private:
    const Note *find(const QString &noteID) const;
    void edit(const QString &noteID, const std::function<void(Note &)> &change);
    void setSelected(const std::optional<QString> &noteID);
    void refresh();

    MailStore &m_store;
    std::optional<QString> m_selected;
    std::optional<QString> m_newNote;
    QString m_editorID;
    bool m_editorPinned = false;
};
