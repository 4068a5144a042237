import QtQuick
import Wren.Kit

// The prominent "New Message" capsule; the key cap shows where the label row has room for it.
Item {
    id: root
    property var pal
    property color accent
    // The width the label row may take.
    property real labelWidth: 168
    signal clicked()

    height: 36
    ProminentButton {
        anchors.fill: parent
        Accessible.name: "New Message"
        buttonHeight: 36
        color: root.accent
        onClicked: root.clicked()
    }
    Row {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "New Message"
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: "white"
        }
        Rectangle {
            visible: root.labelWidth >= 158
            anchors.verticalCenter: parent.verticalCenter
            width: cap.implicitWidth + 10
            height: 18
            radius: 4
            color: Qt.rgba(1, 1, 1, 0.2)
            Text {
                id: cap
                anchors.centerIn: parent
                text: CommandKeys.text("⌘N")
                textFormat: Text.PlainText
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.9)
            }
        }
    }
    OptionalHelp { text: CommandKeys.text("New Message (⌘N)"); pal: root.pal }
}
