import QtQuick
import Wren.Kit

// A day's heading over its rows; the list pins it while the rows pass under its nearly opaque band.
Rectangle {
    id: root
    property var pal: Kit.light
    property string title

    implicitHeight: label.implicitHeight + 8 + 4
    color: Qt.rgba(pal.card.r, pal.card.g, pal.card.b, 0.96)
    Text {
        id: label
        x: 20; y: 8
        width: parent.width - 40
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pointSize: 11.5 * 0.75 // 11.5 pixels at 96 dpi
        font.weight: Font.DemiBold
        color: root.pal.text3
    }
}
