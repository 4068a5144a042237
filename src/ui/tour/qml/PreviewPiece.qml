import QtQuick

// One piece of a feature's miniature: a chip (text on a capsule) or a line of text, plain or
// strong, on one line and cut at its end when it does not fit `room`.
Item {
    id: root
    // [look, text]: look "chip", "line" or "strong".
    required property var part
    property real room: 200
    property SetupInk ink

    readonly property bool chip: part[0] === "chip"
    readonly property real pad: chip ? 14 : 0

    implicitWidth: Math.min(label.implicitWidth + pad, room)
    implicitHeight: chip ? 17 : label.implicitHeight
    width: implicitWidth
    height: implicitHeight
    Rectangle {
        visible: root.chip
        anchors.fill: parent
        radius: height / 2
        color: root.ink.chip
    }
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.room - root.pad)
        text: root.part[1]
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pointSize: (root.chip ? 9.5 : 10) * 0.75
        font.weight: root.chip ? Font.Medium : root.part[0] === "strong" ? Font.DemiBold : Font.Normal
        color: root.part[0] === "strong" ? root.ink.primary : root.ink.secondary
    }
}
