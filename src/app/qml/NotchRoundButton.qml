import QtQuick
import Wren.Kit

// A round icon button of the alert's card: white on black, brighter under the pointer, shrinking a
// little while pressed.
Item {
    id: root
    property string icon
    property string help
    signal clicked()

    width: 30
    height: 30
    scale: tap.pressed ? 0.97 : 1
    Behavior on scale { SpringAnimation { spring: Kit.spring(0.2, 0.7).spring; damping: Kit.spring(0.2, 0.7).damping; epsilon: 0.001 } }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, hover.hovered ? 0.2 : 0.12)
    }
    Icon {
        anchors.centerIn: parent
        width: 14; height: 14; size: 14
        weight: 1
        name: root.icon
        color: Qt.rgba(1, 1, 1, hover.hovered ? 1 : 0.85)
    }
    HoverHandler { id: hover }
    TapHandler {
        id: tap
        onTapped: root.clicked()
    }
    OptionalHelp { text: root.help; pal: Kit.dark }
}
