import QtQuick
import Wren.Kit
import Wren.Setup

// The account is in, but the store could not verify something (sending) and says what.
Column {
    id: root
    required property AddAccountController controller
    property var pal: Kit.light
    spacing: 14

    Row {
        width: root.width
        spacing: 8
        Icon { name: "tick-02"; size: 16; weight: 1; color: Qt.rgba(22 / 255, 163 / 255, 74 / 255, 1) }
        SheetText {
            width: root.width - 24
            text: "The account is added and its mail is coming in."
            font.weight: Font.Medium
            color: root.pal.text
        }
    }
    Rectangle {
        objectName: "warningBox"
        width: root.width
        height: box.height + 24
        radius: 10
        color: Qt.rgba(245 / 255, 158 / 255, 11 / 255, 0.10)
        Row {
            id: box
            x: 12; y: 12
            width: parent.width - 24
            spacing: 8
            Icon { name: "alert-02"; size: 15; weight: 1; color: Qt.rgba(217 / 255, 119 / 255, 6 / 255, 1) }
            SelectableText {
                width: box.width - 23
                text: root.controller.warning
                color: root.pal.text2
            }
        }
    }
    Item {
        width: root.width
        height: 32
        ProminentButton {
            objectName: "doneButton"
            anchors.right: parent.right
            text: "Done"
            focus: true
            color: Qt.rgba(0, 122 / 255, 1, 1)
            onClicked: root.controller.dismiss()
        }
    }
}
