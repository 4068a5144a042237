import QtQuick

// A miniature inbox: with its tab bar and three rows, or as one list of five.
Item {
    id: root
    property bool tabs: true
    property bool dark

    readonly property SetupInk ink: SetupInk { dark: root.dark }
    readonly property color line: dark ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.10)
    readonly property var rows: tabs ? ["#0A84FF", "#FF9F0A", "#30D158"] : ["#0A84FF", "", "#FF9F0A", "", "#30D158"]

    Column {
        x: 12; y: 12
        width: root.width - 24
        spacing: 8
        Row {
            visible: root.tabs
            spacing: 4
            Repeater {
                model: ["Primary", "Updates", "Promotions", "Social"]
                Rectangle {
                    required property string modelData
                    required property int index
                    width: label.implicitWidth + 12
                    height: 13
                    radius: 6.5
                    color: index === 0 ? (root.dark ? "white" : Qt.rgba(29 / 255, 29 / 255, 31 / 255, 1)) : root.ink.chip
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: modelData
                        textFormat: Text.PlainText
                        font.pointSize: 8 * 0.75
                        font.weight: index === 0 ? Font.DemiBold : Font.Medium
                        color: index === 0 ? (root.dark ? "black" : "white") : root.ink.secondary
                    }
                }
            }
        }
        Repeater {
            model: root.rows
            Row {
                required property string modelData
                width: parent.width
                spacing: 7
                Rectangle { width: 9; height: 9; radius: 4.5; color: modelData === "" ? root.line : modelData }
                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 40; height: 4; radius: 2; color: root.line }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, parent.width - 9 - 40 - 14)
                    height: 4; radius: 2
                    color: root.line
                    opacity: 0.6
                }
            }
        }
    }
}
