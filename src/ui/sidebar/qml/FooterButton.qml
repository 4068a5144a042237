import QtQuick
import Wren.Kit

// A circular icon button of the footer and the rails, with an optional status dot at its upper right.
Item {
    id: root
    property var pal
    property string icon
    property string help
    property var dot
    signal clicked()

    readonly property bool hover: area.containsMouse
    width: 30
    height: 30
    Accessible.role: Accessible.Button
    Accessible.onPressAction: root.clicked()
    scale: area.pressed ? 0.9 : 1
    Behavior on scale { SpringAnimation { spring: Kit.spring(0.22, 0.6).spring; damping: Kit.spring(0.22, 0.6).damping; epsilon: 0.001 } }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.pal.frameSelection
        opacity: root.hover ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    Icon {
        anchors.centerIn: parent
        width: 15; height: 15; size: 15
        weight: 1
        name: root.icon
        color: root.hover ? root.pal.frameText : root.pal.frameMuted
    }
    Rectangle {
        visible: root.dot !== undefined
        x: root.width - width - 3 + 1.5
        y: 4 - 1.5
        width: 10; height: 10
        radius: 5
        color: root.pal.frame
        Rectangle {
            anchors.centerIn: parent
            width: 7; height: 7; radius: 3.5
            color: root.dot !== undefined ? root.dot : "transparent"
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onPressed: mouse => mouse.accepted = Kit.inCircle(mouse.x, mouse.y, width, height)
        onClicked: root.clicked()
    }
    OptionalHelp { text: root.help; pal: root.pal }
}
