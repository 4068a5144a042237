import QtQuick
import Wren.Kit

// A tooltip made only once the pointer is over its item: every tooltip holds a window of its own, too
// much to keep for each chip and button of every row.
Item {
    id: root
    property string text
    property var pal: Kit.light
    anchors.fill: parent

    HoverHandler {
        id: hover
        enabled: root.text !== ""
    }
    Loader {
        anchors.fill: parent
        active: hover.hovered
        sourceComponent: OptionalHelp { text: root.text; pal: root.pal }
    }
}
