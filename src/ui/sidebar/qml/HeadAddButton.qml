import QtQuick
import Wren.Kit

// The plus button at the end of a section head.
Item {
    id: root
    property var pal
    property string help
    signal clicked()

    readonly property bool hover: area.containsMouse
    width: 20
    height: 20
    Rectangle {
        anchors.fill: parent
        radius: 5
        color: root.hover ? root.pal.frameSelection : "transparent"
    }
    Icon {
        anchors.centerIn: parent
        width: 12; height: 12; size: 12
        weight: 1
        name: "plus-sign"
        color: root.hover ? root.pal.frameText : root.pal.frameMuted
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
    OptionalHelp { text: root.help; pal: root.pal }
}
