import QtQuick
import Wren.Kit

// A message's topic: its symbol and title on the topic's colour at 13 %.
Item {
    id: root
    property string title
    property string symbol
    property color color
    property string help
    property var pal: Kit.light

    implicitWidth: row.implicitWidth + 12
    implicitHeight: 15
    width: implicitWidth
    height: implicitHeight
    Rectangle {
        anchors.fill: parent
        radius: 5
        color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.13)
    }
    Row {
        id: row
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 9; height: 9; size: 8.5
            weight: 1.5
            symbol: true
            name: root.symbol
            color: root.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: root.color
        }
    }
    LazyHelp { text: root.help; pal: root.pal }
}
