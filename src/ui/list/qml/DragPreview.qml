import QtQuick
import Wren.Kit

// What follows the pointer while rows are dragged: the subject of one, or how many.
Rectangle {
    id: root
    property int count: 1
    property string subject

    implicitWidth: row.implicitWidth + 24
    width: implicitWidth
    height: 30
    radius: 15
    color: "#282828"
    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 14; size: 14
            name: "mail-01"
            color: "white"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.count < 2 ? root.subject : root.count + " messages"
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: "white"
        }
    }
}
