import QtQuick

// A row of short capsules, the current one in the accent: where the tour stands.
Row {
    id: root
    property int count: 8
    property int current: 0
    property color accent
    property bool dark

    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: "Step " + (current + 1) + " of " + count
    Repeater {
        model: Math.max(root.count, 0)
        Rectangle {
            required property int index
            objectName: "dash-" + index
            width: 16
            height: 3
            radius: 1.5
            color: index === root.current ? root.accent : (root.dark ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.1))
            Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        }
    }
}
