import QtQuick
import Wren.Kit

// The footer's status line: a dot in the status colour and how current the mail is.
Item {
    id: root
    property var pal
    property color dot
    property string text
    signal clicked()

    readonly property bool hover: area.containsMouse
    implicitWidth: row.implicitWidth + 18
    height: 28

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.pal.frameSelection
        opacity: root.hover ? 0.5 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Row {
        id: row
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 7
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 6; height: 6; radius: 3
            color: root.dot
        }
        Text {
            objectName: "syncLineText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            font.pointSize: 11.5 * 0.75 // 11.5 pixels at 96 dpi
            color: root.hover ? root.pal.frameText : root.pal.frameMuted
            maximumLineCount: 1
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onPressed: mouse => mouse.accepted = Kit.inCapsule(mouse.x, mouse.y, width, height)
        onClicked: root.clicked()
    }
    OptionalHelp { text: "Mail service status"; pal: root.pal }
}
