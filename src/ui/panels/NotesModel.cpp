/*
 * Shows the store's notes in display order and tracks which note is open in the editor. Every edit
 * copies the store's note list, changes it, writes it back whole and schedules a save. The
 * resulting store change then comes back through refresh, which reorders the rows and updates
 * editorID and editorPinned. The selection is kept here, apart from the store, so a selected note
 * that disappears simply leaves editorID empty.
 */
#include "NotesModel.h"

#include "ListDate.h"
#include "MailStore.h"
#include "PanelMenu.h"

#include <algorithm>

NotesModel::NotesModel(MailStore &store, QObject *parent) : KeyedListModel(parent), m_store(store)
{
    // Only note changes concern this panel; every other store property is ignored.
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::notes)
            refresh();
    });
    refresh();
}

QList<Note> NotesModel::displayOrder(QList<Note> notes)
{
    std::stable_sort(notes.begin(), notes.end(), [](const Note &a, const Note &b) {
        // A pinned note sorts before an unpinned one. Within the same pin state, the larger
        // updated time comes first. stable_sort keeps stored order for notes that are equal on
        // both keys.
        return a.pinned != b.pinned ? a.pinned : a.updated > b.updated;
    });
    return notes;
}

void NotesModel::refresh()
{
    setRows(displayOrder(m_store.notes()));
    // A selected id the store no longer holds yields an empty editorID, which the view reads as
    // "no note open".
    const Note *open = m_selected ? find(*m_selected) : nullptr;
    const QString editorID = open ? open->id : QString();
    if (editorID != m_editorID) {
        m_editorID = editorID;
        emit editorChanged();
    }
    // A missing note counts as unpinned, so closing the editor also clears editorPinned.
    const bool pinned = open && open->pinned;
    if (pinned != m_editorPinned) {
        m_editorPinned = pinned;
        emit editorPinnedChanged();
    }
}

const Note *NotesModel::find(const QString &noteID) const
{
    const QList<Note> &notes = m_store.notes();
    const auto found = std::find_if(notes.cbegin(), notes.cend(), [&](const Note &note) { return note.id == noteID; });
    return found == notes.cend() ? nullptr : &*found;
}

QString NotesModel::editorID() const
{
    return m_editorID;
}

bool NotesModel::editorPinned() const
{
    return m_editorPinned;
}

void NotesModel::setSelected(const std::optional<QString> &noteID)
{
    if (noteID == m_selected)
        return;
    m_selected = noteID;
    // The selected role is re-announced before refresh so that the highlight moves even when no
    // row data changes.
    refreshAll({SelectedRole});
    refresh();
}

void NotesModel::create()
{
    Note note;
    note.id = Uuid::make();
    note.title = u"New Note"_qs;
    note.updated = m_store.clock().now();
    QList<Note> notes = m_store.notes();
    // The new note goes at the front of the stored list; the shown position still comes from
    // displayOrder.
    notes.prepend(note);
    m_store.userCollections().setNotes(std::move(notes));
    // m_newNote is set before setSelected. The editor opened by the resulting editorChanged can
    // then already claim it through takeNewNote.
    m_newNote = note.id;
    setSelected(note.id);
    m_store.scheduleSave();
}

bool NotesModel::takeNewNote(const QString &noteID)
{
    // Only the first call with the new note's id returns true. That call clears m_newNote, so
    // later editor openings of the same note get false.
    if (m_newNote != noteID)
        return false;
    m_newNote.reset();
    return true;
}

void NotesModel::select(const QString &noteID)
{
    setSelected(noteID);
}

void NotesModel::edit(const QString &noteID, const std::function<void(Note &)> &change)
{
    // The list is copied because the store's notes are read-only here. An unknown id returns
    // before anything is written or saved, so deleted notes are never recreated.
    QList<Note> notes = m_store.notes();
    const auto found = std::find_if(notes.begin(), notes.end(), [&](const Note &note) { return note.id == noteID; });
    if (found == notes.end())
        return;
    change(*found);
    m_store.userCollections().setNotes(std::move(notes));
    m_store.scheduleSave();
}

void NotesModel::togglePin(const QString &noteID)
{
    edit(noteID, [](Note &note) { note.pinned = !note.pinned; });
}

void NotesModel::sendAsEmail(const QString &noteID)
{
    const Note *note = find(noteID);
    // A missing note still opens a composer, with empty subject and body.
    m_store.compose(ComposeRequest::Kind::new_, std::nullopt, {}, note ? note->title : QString(),
                    note ? note->body : QString());
}

void NotesModel::remove(const QString &noteID)
{
    // Deleting a note other than the open one leaves the editor as it is.
    if (m_selected == noteID)
        setSelected(std::nullopt);
    QList<Note> notes = m_store.notes();
    notes.removeIf([&](const Note &note) { return note.id == noteID; });
    m_store.userCollections().setNotes(std::move(notes));
    m_store.scheduleSave();
}

void NotesModel::removeOpen()
{
    if (m_selected)
        remove(*m_selected);
}

QString NotesModel::title(const QString &noteID) const
{
    const Note *note = find(noteID);
    return note ? note->title : QString();
}

QString NotesModel::body(const QString &noteID) const
{
    const Note *note = find(noteID);
    return note ? note->body : QString();
}

void NotesModel::setTitle(const QString &noteID, const QString &text)
{
    // The time is read once, before the edit. The note's date therefore reflects when the text was
    // set.
    const double now = m_store.clock().now();
    edit(noteID, [&](Note &note) {
        note.title = text;
        note.updated = now;
    });
}

void NotesModel::setBody(const QString &noteID, const QString &text)
{
    const double now = m_store.clock().now();
    edit(noteID, [&](Note &note) {
        note.body = text;
        note.updated = now;
    });
}

QList<DropItem> NotesModel::menuItems(const QString &noteID)
{
    const Note *note = find(noteID);
    if (!note)
        return {};
    DropItem pin{DropItem::Kind::action, note->pinned ? u"Unpin"_qs : u"Pin"_qs};
    // Each action captures the id by value and looks the note up again when run. If the note is
    // gone by then, the pin toggle and the delete do nothing.
    pin.action = [this, noteID] { togglePin(noteID); };
    DropItem send{DropItem::Kind::action, u"Send as Email"_qs};
    send.action = [this, noteID] { sendAsEmail(noteID); };
    DropItem remove{DropItem::Kind::action, u"Delete"_qs};
    remove.destructive = true;
    remove.action = [this, noteID] { this->remove(noteID); };
    return {pin, send, remove};
}

bool NotesModel::openMenu(const QString &noteID, QQuickItem *over, double x, double y)
{
    return PanelMenu::open(menuItems(noteID), over, x, y);
}

QVariant NotesModel::data(const QModelIndex &index, int role) const
{
    const Note *row = at(index);
    if (!row)
        return {};
    switch (Role(role)) {
    case NoteIDRole:
        return row->id;
    case TitleRole:
        // The placeholders exist only for display. The stored title and body stay empty, and title
        // and body return them empty.
        return row->title.isEmpty() ? u"Untitled"_qs : row->title;
    case BodyRole:
        return row->body.isEmpty() ? u"No text"_qs : row->body;
    case DateRole:
        return ListDate::list(row->updated);
    case PinnedRole:
        return row->pinned;
    case SelectedRole:
        return m_selected == row->id;
    }
    return {};
}

QHash<int, QByteArray> NotesModel::roleNames() const
{
    return {{NoteIDRole, "noteID"}, {TitleRole, "title"}, {BodyRole, "body"},
            {DateRole, "date"},     {PinnedRole, "pinned"}, {SelectedRole, "selected"}};
}
