import QtQuick
import Wren.Kit

// A tile's title over its hint, one line each.
Column {
    id: root
    property var pal: Kit.light
    property string title
    property string hint
    spacing: 3
    Text {
        width: root.width
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: root.pal.text
    }
    Text {
        width: root.width
        text: root.hint
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 11
        color: root.pal.text2
    }
}
