import QtQuick

// The short line between groups of rail tiles, with 7 of space above and below.
Item {
    id: root
    property var pal
    width: 28
    height: 15
    Rectangle {
        y: 7
        width: 28
        height: 1
        color: root.pal.frameSelection
    }
}
