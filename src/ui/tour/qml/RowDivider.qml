import QtQuick

// The hairline between rows of a tour list, `inset` points in from the leading edge.
Item {
    property real inset: 0
    property bool dark

    implicitHeight: 1
    Rectangle {
        x: parent.inset
        width: parent.width - parent.inset
        height: 1
        color: parent.dark ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(0, 0, 0, 0.06)
    }
}
