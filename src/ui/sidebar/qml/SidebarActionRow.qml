import QtQuick
import Wren.Kit

// A plain command row ("Add Account", "New Label", "New Smart Folder"): a plus sign and a title,
// muted until hovered; it never shows a selected state.
Item {
    id: root
    property var pal
    property string icon: "plus-sign"
    property string title
    property int indent: 0
    property string tooltip
    signal clicked()

    readonly property bool hover: area.containsMouse
    readonly property color ink: hover ? pal.frameText : pal.frameMuted

    SidebarRowHighlight {
        anchors.fill: parent
        pal: root.pal
        hover: root.hover
    }
    Row {
        x: 14 * root.indent + 8.5
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Item {
            width: root.indent > 0 ? 22 : 18
            height: 18
            Icon {
                anchors.centerIn: parent
                width: 16; height: 16; size: 16
                weight: 1
                name: root.icon
                color: root.ink
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: root.ink
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
    OptionalHelp { text: root.tooltip; pal: root.pal }
}
