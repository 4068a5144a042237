import QtQuick
import Wren.Kit

// A small chip with an optional icon and a short title: solid with white ink, or tinted.
Item {
    id: root
    property string icon
    property string title
    property color color: "#3F86F7"
    property bool filled: false
    readonly property color ink: filled ? "white" : color

    implicitHeight: 15
    implicitWidth: row.implicitWidth + 12
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: root.filled ? root.color : Qt.rgba(root.color.r, root.color.g, root.color.b, root.color.a * 0.13)
    }
    Row {
        id: row
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Icon {
            visible: root.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 10; height: 10; size: 10
            name: root.icon
            color: root.ink
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: root.ink
        }
    }
}
