import QtQuick
import Wren.Kit

// The round badge of a chosen card: a white check on the accent.
Rectangle {
    property color accent
    property real side: 18

    width: side
    height: side
    radius: side / 2
    color: accent
    Accessible.ignored: true
    Icon {
        anchors.centerIn: parent
        symbol: true
        name: "checkmark"
        size: parent.side * 0.62
        weight: 1.6
        color: "white"
    }
}
