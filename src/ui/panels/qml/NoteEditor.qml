import QtQuick
import Wren.Kit
import Wren.Panels

// The editor of one note: its tools over the title and the text. The fields read the note once and
// write back only what the user types.
Item {
    id: root
    required property NotesModel notes
    required property string noteID
    property var pal: Kit.light
    property color pinOrange

    objectName: "noteEditor"

    Item {
        id: toolbar
        width: parent.width
        height: 58
        GlassGroup {
            x: parent.width - 10 - width
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal
            ToolIconButton {
                objectName: "pinNote"
                pal: root.pal
                icon: "pin"
                label: root.notes.editorPinned ? "Pinned" : "Pin"
                help: root.notes.editorPinned ? "Unpin" : "Pin to the top"
                tint: root.notes.editorPinned ? root.pinOrange : "transparent"
                Keys.onReturnPressed: clicked()
                onClicked: root.notes.togglePin(root.noteID)
            }
            ToolIconButton {
                objectName: "sendNote"
                pal: root.pal
                icon: "mail-send-01"
                label: "Send as Email"
                help: "Send as Email"
                Keys.onReturnPressed: clicked()
                onClicked: root.notes.sendAsEmail(root.noteID)
            }
            ToolIconButton {
                objectName: "deleteNote"
                pal: root.pal
                icon: "delete-02"
                label: "Delete"
                help: "Delete Note"
                Keys.onReturnPressed: clicked()
                onClicked: root.notes.removeOpen()
            }
        }
    }
    Hairline {
        id: line
        y: toolbar.height
        width: parent.width
        pal: root.pal
    }
    TextInput {
        id: title
        objectName: "noteTitle"
        x: 40
        y: line.y + 1 + 24
        width: parent.width - 80
        clip: true
        activeFocusOnTab: true
        selectByMouse: true
        font.pointSize: 22 * 0.75
        font.weight: Font.DemiBold
        color: root.pal.text
        selectionColor: root.pal.selection
        selectedTextColor: root.pal.text
        Component.onCompleted: {
            text = root.notes.title(root.noteID)
            // A new note's title takes the keyboard, selected, so typing names it.
            if (root.notes.takeNewNote(root.noteID)) {
                forceActiveFocus()
                selectAll()
            }
        }
        onTextEdited: root.notes.setTitle(root.noteID, text)
        Text {
            visible: title.text === ""
            text: "Title"
            textFormat: Text.PlainText
            font: title.font
            color: root.pal.text3
        }
        FocusRing { visible: title.activeFocus }
    }
    PlainTextEditor {
        objectName: "noteBody"
        x: 40 - 5
        y: title.y + title.height + 10
        width: parent.width - 80 + 5
        height: parent.height - y - 24
        pal: root.pal
        initialText: root.notes.body(root.noteID)
        onEdited: (text) => root.notes.setBody(root.noteID, text)
    }
}
