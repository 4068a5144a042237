import QtQuick
import Wren.Kit

// The card's rounded corners and edge drawn again over its content: the rows scroll through the
// bottom corners, and Qt Quick clips children to rectangles only. Each corner box covers what lies
// outside the card's arc with the colour behind the card.
Item {
    id: root
    property var pal: Kit.light
    // What the card stands on.
    property color behind: pal.frame
    readonly property real radius: 13
    // Wide enough that the ring's own rounded outside stays clear of the corner box: r (√2 − 1) < 8.
    readonly property real ring: 8

    Repeater {
        model: 4
        delegate: Item {
            required property int index
            readonly property bool atRight: index % 2 === 1
            readonly property bool atBottom: index >= 2
            x: atRight ? root.width - root.radius : 0
            y: atBottom ? root.height - root.radius : 0
            width: root.radius
            height: root.radius
            clip: true
            Rectangle {
                // The card's outline grown by the ring, placed so its inside edge is the card's arc.
                x: (parent.atRight ? root.radius - root.width : 0) - root.ring
                y: (parent.atBottom ? root.radius - root.height : 0) - root.ring
                width: root.width + 2 * root.ring
                height: root.height + 2 * root.ring
                radius: root.radius + root.ring
                color: "transparent"
                border.width: root.ring
                border.color: root.behind
            }
        }
    }
    // The edge over everything the content drew across it (the pinned day headers run the full width).
    CardBackground {
        anchors.fill: parent
        pal: root.pal
        color: "transparent"
    }
}
