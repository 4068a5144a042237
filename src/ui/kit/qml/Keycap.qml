import QtQuick
import Wren.Kit

// The outlined little key beside a command; as wide as its text plus 5 on each side.
Item {
    id: root
    property var pal: Kit.light
    property string text
    property real keyHeight: 18
    property real fontSize: 11
    property color textColor: "transparent"

    implicitWidth: label.implicitWidth + 10
    implicitHeight: keyHeight
    width: implicitWidth
    height: implicitHeight
    Rectangle {
        anchors.fill: parent
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: root.pal.keycapStroke
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: root.fontSize
        font.weight: Font.Medium
        color: root.textColor.a > 0 ? root.textColor : root.pal.frameMuted
    }
}
