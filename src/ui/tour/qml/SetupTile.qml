import QtQuick
import Wren.Kit

// A glossy coloured tile with a white symbol: a diagonal gradient, a gloss over the top and a
// faint edge, casting a shadow of its deep colour.
Item {
    id: root
    property real side: 42
    property string symbol
    property color light
    property color deep

    width: side
    height: side
    Accessible.ignored: true
    SoftShadow {
        cornerRadius: root.side * 0.26
        blur: root.side * 0.14 * 2
        offsetY: root.side * 0.07
        color: root.deep
        strength: 0.3
    }
    Rectangle {
        anchors.fill: parent
        radius: root.side * 0.26
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: root.light }
            GradientStop { position: 1; color: root.deep }
        }
        border.width: root.side < 24 ? 0.5 : 0.75
        border.color: Qt.rgba(1, 1, 1, 0.25)
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: root.side * 0.05
        radius: root.side * 0.26
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.34) }
            GradientStop { position: 0.6; color: Qt.rgba(1, 1, 1, 0) }
        }
    }
    Icon {
        anchors.centerIn: parent
        symbol: true
        name: root.symbol
        size: root.side * 0.56
        weight: 1.7
        color: "white"
    }
}
