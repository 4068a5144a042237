import QtQuick
import Wren.Kit

// A circular button with a glass-like fill and a hairline ring; only the circle takes clicks.
Item {
    id: root
    property var pal: Kit.light
    property string icon
    property string help
    property real size: 28
    signal clicked()

    width: size
    height: size
    Accessible.role: Accessible.Button
    Accessible.onPressAction: root.clicked()
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: area.containsMouse ? Kit.faded(root.pal.roundGlassFill, 2.2) : root.pal.roundGlassFill
        border.width: 0.5
        border.color: root.pal.roundGlassStroke
    }
    Icon {
        anchors.centerIn: parent
        width: 16; height: 16; size: 16
        name: root.icon
        color: root.pal.frameText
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
