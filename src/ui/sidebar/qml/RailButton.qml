import QtQuick
import Wren.Kit

// A plain action tile of a rail, 46 × 32, with its title as tooltip.
Item {
    id: root
    property var pal
    property string icon
    property string title
    signal clicked()

    readonly property bool hover: area.containsMouse
    width: 46
    height: 32
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.pal.frameSelection
        opacity: root.hover ? 0.5 : 0
    }
    Icon {
        anchors.centerIn: parent
        width: 15; height: 15; size: 15
        weight: 1
        name: root.icon
        color: root.pal.frameMuted
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
    OptionalHelp { text: root.title; pal: root.pal }
}
