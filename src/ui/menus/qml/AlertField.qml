import QtQuick
import Wren.Kit

// The one-line field of an alert, with its placeholder; Return accepts and Escape cancels.
Rectangle {
    id: root
    property var pal: Kit.light
    property string placeholder
    property alias text: input.text
    property alias input: input
    signal accepted()
    signal cancelled()

    width: 240; height: 24
    radius: 5
    color: root.pal.card
    border.width: 1
    border.color: input.activeFocus ? root.pal.text3 : root.pal.outline

    TextInput {
        id: input
        objectName: "alertInput"
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 13
        color: root.pal.text
        clip: true
        selectByMouse: true
        Keys.onReturnPressed: root.accepted()
        Keys.onEnterPressed: root.accepted()
        Keys.onEscapePressed: root.cancelled()
        Text {
            visible: input.text === ""
            anchors.verticalCenter: parent.verticalCenter
            text: root.placeholder
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: root.pal.text3
        }
    }
}
