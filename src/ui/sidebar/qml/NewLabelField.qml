import QtQuick
import Wren.Kit

// The inline field that names a new label: Return creates it, Escape closes the field.
Item {
    id: root
    property var pal
    signal committed(string text)
    signal cancelled()

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: root.pal.frameSelection
    }
    Item {
        id: glyph
        x: 10
        width: 26; height: parent.height
        Icon {
            anchors.centerIn: parent
            width: 16; height: 16; size: 16
            weight: 1
            name: "tag-01"
            color: root.pal.frameMuted
        }
    }
    TextInput {
        id: input
        objectName: "newLabelInput"
        anchors.left: glyph.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        font.pointSize: 13.5 * 0.75 // 13.5 pixels at 96 dpi
        color: root.pal.frameText
        clip: true
        focus: true
        Component.onCompleted: forceActiveFocus()
        Keys.onReturnPressed: root.committed(text)
        Keys.onEnterPressed: root.committed(text)
        Keys.onEscapePressed: root.cancelled()
        Text {
            visible: input.text === ""
            anchors.verticalCenter: parent.verticalCenter
            text: "Label name"
            textFormat: Text.PlainText
            font.pointSize: 13.5 * 0.75 // 13.5 pixels at 96 dpi
            color: root.pal.frameMuted
        }
    }
}
