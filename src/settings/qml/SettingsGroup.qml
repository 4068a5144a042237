import QtQuick
import Wren.Kit

// A titled box of a settings pane: the title above, the items 10 points apart in a card with a hairline
// edge, the footer below; 18 points of space under the whole group.
Column {
    id: root
    property var pal: Kit.light
    property string title
    property string footer
    default property alias content: items.data

    width: parent ? parent.width : 0
    spacing: 6
    bottomPadding: 18

    Text {
        visible: root.title !== ""
        x: 2
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: root.pal.text2
        Accessible.role: Accessible.Heading
    }
    Rectangle {
        objectName: "groupBox"
        width: root.width
        height: items.height + 28
        radius: 12
        color: root.pal.card
        border.width: 1
        border.color: root.pal.hair
        Column {
            id: items
            x: 14; y: 14
            width: parent.width - 28
            spacing: 10
        }
    }
    Text {
        visible: root.footer !== ""
        x: 2
        width: root.width - 4
        text: root.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: 11.5 * 0.75
        color: root.pal.text3
    }
}
