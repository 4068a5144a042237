import QtQuick
import Wren.Kit
import Wren.Panels

// The notes section: the notes, pinned first, beside the editor of the open one.
Item {
    id: root
    required property NotesModel notes
    required property RailPanels panels
    property var pal: Kit.light
    readonly property color pinOrange: Qt.rgba(249 / 255, 115 / 255, 22 / 255, 1)

    objectName: "notesSection"

    PanelCard {
        id: listCard
        objectName: "notesList"
        z: 1
        width: root.panels.listWidth
        height: parent.height
        pal: root.pal

        PanelHeader {
            id: header
            width: parent.width
            pal: root.pal
            sidebarHidden: root.panels.sidebarHidden
            title: "Notes"
            subtitle: "Kept on this computer"
            tool: "note-add"
            toolHelp: "New Note"
            toolName: "newNote"
            onShowSidebar: root.panels.showSidebar()
            onToolClicked: root.notes.create()
        }
        Hairline {
            id: line
            y: header.height
            width: parent.width
            pal: root.pal
        }
        PanelList {
            id: rows
            objectName: "noteRows"
            y: line.y + 1
            width: parent.width
            height: parent.height - y
            model: root.notes
            choose: (index) => root.notes.select(rows.itemAtIndex(index).noteID)
            openMenu: (index, item, x, y) => root.notes.openMenu(item.noteID, item, x, y)
            delegate: Item {
                id: row
                required property int index
                required property string noteID
                required property string title
                required property string body
                required property string date
                required property bool pinned
                required property bool selected
                objectName: "note:" + title
                width: ListView.view.width
                height: lines.height + 22
                Rectangle {
                    anchors.fill: parent
                    color: row.selected ? root.pal.selection : "transparent"
                }
                Column {
                    id: lines
                    x: 18; y: 11
                    width: parent.width - 36
                    spacing: 3
                    Item {
                        width: parent.width
                        height: titleText.height
                        Icon {
                            id: pin
                            objectName: "pin"
                            visible: row.pinned
                            anchors.verticalCenter: parent.verticalCenter
                            width: 11; height: 11; size: 11
                            weight: 1
                            name: "pin"
                            color: root.pinOrange
                        }
                        Text {
                            id: titleText
                            x: pin.visible ? pin.width + 6 : 0
                            width: dateText.x - 8 - x
                            text: row.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pointSize: 13 * 0.75
                            font.weight: Font.DemiBold
                            color: root.pal.text
                        }
                        Text {
                            id: dateText
                            x: parent.width - width
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.date
                            textFormat: Text.PlainText
                            font.pointSize: 11.5 * 0.75
                            color: root.pal.text3
                        }
                    }
                    Text {
                        width: parent.width
                        text: row.body
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        font.pointSize: 12 * 0.75
                        color: root.pal.text2
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: (mouse) => {
                        rows.currentIndex = row.index
                        if (mouse.button === Qt.RightButton)
                            root.notes.openMenu(row.noteID, row, mouse.x, mouse.y)
                        else
                            root.notes.select(row.noteID)
                    }
                }
            }
        }
    }
    PanelCard {
        id: editorCard
        objectName: "noteCard"
        x: listCard.width + 6
        width: parent.width - x
        height: parent.height
        pal: root.pal

        // A fresh editor for each note opened; typing never rebuilds it.
        Repeater {
            model: root.notes.editorID !== "" ? [root.notes.editorID] : []
            delegate: NoteEditor {
                required property string modelData
                width: editorCard.width
                height: editorCard.height
                notes: root.notes
                noteID: modelData
                pal: root.pal
                pinOrange: root.pinOrange
            }
        }
        EmptyNote {
            visible: root.notes.editorID === ""
            pal: root.pal
            icon: "note"
            text: "Notes for yourself, next to your mail"
            SecondaryButton {
                objectName: "emptyNewNote"
                pal: root.pal
                text: "New Note"
                buttonHeight: 32
                Keys.onReturnPressed: clicked()
                onClicked: root.notes.create()
            }
        }
    }
}
