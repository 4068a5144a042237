import QtQuick
import Wren.Kit

// A segmented picker: one segment per label, the current one raised; Left and Right move the choice.
Item {
    id: root
    property var pal: Kit.light
    property bool dark: false
    property var labels: []
    property int current: 0
    signal chosen(int index)

    implicitHeight: 24
    height: 24
    activeFocusOnTab: true
    Keys.onLeftPressed: if (current > 0) chosen(current - 1)
    Keys.onRightPressed: if (current < labels.length - 1) chosen(current + 1)
    Accessible.role: Accessible.PageTabList

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: root.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)
    }
    Row {
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            model: root.labels
            Item {
                id: segment
                required property string modelData
                required property int index
                objectName: "segment:" + modelData
                width: (root.width - 4) / root.labels.length
                height: parent.height
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.selected: root.current === index
                Rectangle {
                    anchors.fill: parent
                    visible: root.current === segment.index
                    radius: 5
                    color: root.dark ? Qt.rgba(1, 1, 1, 0.18) : "white"
                    border.width: 0.5
                    border.color: Qt.rgba(0, 0, 0, 0.1)
                }
                Text {
                    anchors.centerIn: parent
                    text: segment.modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: root.current === segment.index ? Font.Medium : Font.Normal
                    color: root.pal.text
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.chosen(segment.index)
                }
            }
        }
    }
    FocusRing {}
}
