import QtQuick
import Wren.Kit

// One accent colour: a dot, ringed when chosen, a little larger under the pointer when not.
Item {
    id: root
    property string name
    property color color
    property bool on: false
    signal clicked()

    readonly property bool hover: area.containsMouse

    implicitWidth: 25
    implicitHeight: 25
    activeFocusOnTab: true
    Keys.onSpacePressed: clicked()
    Accessible.role: Accessible.RadioButton
    Accessible.name: name
    Accessible.checked: on
    Accessible.onPressAction: clicked()
    scale: hover && !on ? 1.1 : 1
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }

    Rectangle {
        anchors.centerIn: parent
        width: 18; height: 18; radius: 9
        color: root.color
    }
    Rectangle {
        objectName: "swatchRing"
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 1.5
        border.color: root.color
        opacity: root.on ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Kit.springMs(0.25, 0.7); easing: Kit.springEasing(0.25, 0.7) } }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onPressed: mouse => mouse.accepted = Kit.inCircle(mouse.x, mouse.y, width, height)
        onClicked: root.clicked()
    }
    FocusRing { cornerRadius: root.width / 2 }
}
