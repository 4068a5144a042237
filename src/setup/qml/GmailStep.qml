import QtQuick
import Wren.Kit

// One numbered step of the app-password card, with its link on the trailing side.
Item {
    id: root
    property var pal: Kit.light
    property int number
    property string text
    property string link
    signal open()
    readonly property color blue: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)

    implicitHeight: Math.max(19, body.implicitHeight)
    Rectangle {
        width: 19; height: 19
        radius: 9.5
        color: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 0.10)
        Text {
            anchors.centerIn: parent
            text: root.number
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: root.blue
        }
    }
    SheetText {
        id: body
        x: 28
        y: 2
        width: root.width - 28 - (linkButton.visible ? linkButton.width + 8 : 0)
        text: root.text
        font.pixelSize: 12
        color: root.pal.text2
    }
    LinkButton {
        id: linkButton
        visible: root.link !== ""
        anchors.right: parent.right
        y: 0
        text: root.link
        fontSize: 11
        weight: Font.Medium
        arrow: true
        onClicked: root.open()
    }
}
