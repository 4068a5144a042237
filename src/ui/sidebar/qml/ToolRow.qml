import QtQuick
import Wren.Kit

// A tool of the window (contacts, notes, templates); on while the window shows that tool.
Item {
    id: root
    property var pal
    property string icon
    property string title
    property bool selected: false
    signal clicked()

    readonly property bool hover: area.containsMouse

    SidebarRowHighlight {
        anchors.fill: parent
        pal: root.pal
        hover: root.hover && !root.selected
    }
    Row {
        x: 8.5
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Item {
            width: 18; height: 18
            Icon {
                anchors.centerIn: parent
                width: 16; height: 16; size: 16
                weight: 1
                name: root.icon
                color: root.pal.frameText
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: root.selected ? Font.Medium : Font.Normal
            color: root.pal.frameText
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
