import QtQuick

// The surface behind the tour's cards and rows: a flat fill and a border inside the edge, the
// accent's 2-point border when chosen, a darker one under the pointer.
Rectangle {
    property bool dark
    property bool chosen: false
    property bool hover: false
    property color accent: Qt.rgba(0, 122 / 255, 1, 1)

    objectName: "setupCard"
    radius: 12
    color: dark ? Qt.rgba(21 / 255, 21 / 255, 22 / 255, 1) : Qt.rgba(245 / 255, 245 / 255, 247 / 255, 1)
    border.width: chosen ? 2 : 1
    border.color: chosen ? accent
                : hover ? (dark ? Qt.rgba(1, 1, 1, 0.2) : Qt.rgba(0, 0, 0, 0.16))
                : (dark ? Qt.rgba(1, 1, 1, 0.09) : Qt.rgba(0, 0, 0, 0.07))
}
