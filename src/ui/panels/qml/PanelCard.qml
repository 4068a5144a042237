import QtQuick
import Wren.Kit

// One card of a side panel: the rounded card with its content clipped to it.
Item {
    id: root
    property var pal: Kit.light
    default property alias content: inner.data

    CardBackground {
        anchors.fill: parent
        pal: root.pal
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: 1
        clip: true
    }
}
