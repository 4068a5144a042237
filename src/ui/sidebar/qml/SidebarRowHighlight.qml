import QtQuick

// The hover and selected backgrounds of a sidebar row: hover at half the strength of the frame's
// selection colour, the selected state at full strength.
Item {
    id: root
    property var pal
    property bool on: false
    property bool hover: false

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.pal.frameSelection
        opacity: root.on ? 1 : root.hover ? 0.5 : 0
        Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
    }
}
