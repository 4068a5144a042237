import QtQuick

// The keyboard focus ring: a soft accent outline drawn just outside its parent while the parent
// holds the active focus. Place it as the parent's last child.
Rectangle {
    id: ring
    property real cornerRadius: 6
    readonly property bool shown: parent !== null && parent.activeFocus

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 3
    border.color: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 0.5)
    visible: shown
    z: 100
}
