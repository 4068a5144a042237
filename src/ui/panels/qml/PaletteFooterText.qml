import QtQuick
import Wren.Kit

// One of the palette footer's help texts.
Text {
    property var pal: Kit.light
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    textFormat: Text.PlainText
    font.pointSize: 11.5 * 0.75
    color: pal.text3
}
