import QtQuick

// Four common actions, each with the key caps that run it.
Item {
    id: root
    property var keys: []
    property bool dark

    readonly property SetupInk ink: SetupInk { dark: root.dark }

    Column {
        x: 14; y: 8
        width: root.width - 28
        height: root.height - 16
        Repeater {
            model: ["Reply", "Archive", "New message", "Search"]
            Item {
                required property string modelData
                required property int index
                width: parent.width
                height: parent.height / 4
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    textFormat: Text.PlainText
                    font.pointSize: 10.5 * 0.75
                    color: root.ink.secondary
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Repeater {
                        model: root.keys[index] || []
                        SetupKey { required property string modelData; label: modelData; dark: root.dark }
                    }
                }
            }
        }
    }
}
