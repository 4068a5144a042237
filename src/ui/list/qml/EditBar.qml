import QtQuick
import Wren.Kit

// Bulk actions on the selected rows while the list is in edit mode.
Rectangle {
    id: root
    property var pal: Kit.light
    property var card

    objectName: "editBar"
    height: 48
    color: pal.card
    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        SecondaryButton {
            objectName: "editAll"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal
            text: root.card.editAllTitle
            onClicked: root.card.selectAllOrNone()
        }
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        ToolIconButton {
            objectName: "editRead"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; icon: "mail-open-01"; help: "Mark as Read"
            onClicked: root.card.markSelectionRead()
        }
        ToolIconButton {
            objectName: "editArchive"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; icon: "archive-03"; help: "Archive"
            onClicked: root.card.archiveSelection()
        }
        ToolIconButton {
            objectName: "editDelete"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal; icon: "delete-02"; help: "Delete"
            onClicked: root.card.deleteSelection()
        }
        SecondaryButton {
            objectName: "editDone"
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal
            text: "Done"
            onClicked: root.card.editDone()
        }
    }
    Hairline { width: parent.width; pal: root.pal }
}
