import QtQuick

// The tour's three text and chip colours for the appearance.
QtObject {
    property bool dark
    readonly property color primary: dark ? Qt.rgba(1, 1, 1, 0.95) : Qt.rgba(29 / 255, 29 / 255, 31 / 255, 1)
    readonly property color secondary: dark ? Qt.rgba(152 / 255, 152 / 255, 157 / 255, 1) : Qt.rgba(110 / 255, 110 / 255, 115 / 255, 1)
    readonly property color chip: dark ? Qt.rgba(42 / 255, 42 / 255, 44 / 255, 1) : Qt.rgba(232 / 255, 232 / 255, 237 / 255, 1)
    // Times and unavailable rows.
    readonly property color faint: dark ? Qt.rgba(99 / 255, 99 / 255, 102 / 255, 1) : Qt.rgba(174 / 255, 174 / 255, 178 / 255, 1)
}
