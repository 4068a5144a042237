import QtQuick
import Wren.Kit

// The red box of the sheet's error, its text shown as it came and selectable.
Rectangle {
    id: root
    property string message
    readonly property color red: Qt.rgba(239 / 255, 68 / 255, 68 / 255, 1)

    objectName: "errorBox"
    implicitHeight: row.height + 20
    radius: 10
    color: Qt.rgba(239 / 255, 68 / 255, 68 / 255, 0.08)
    Row {
        id: row
        x: 10; y: 10
        width: root.width - 20
        spacing: 8
        Icon { name: "alert-circle"; size: 14; weight: 1; color: root.red }
        SelectableText {
            objectName: "errorText"
            width: row.width - 22
            text: root.message
            color: root.red
        }
    }
}
