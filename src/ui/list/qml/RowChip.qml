import QtQuick
import Wren.Kit

// A chip of a row's second line: a topic (with its symbol) or a status or label chip.
Item {
    id: root
    property var pal: Kit.light
    property var chip

    implicitWidth: chip.symbol !== "" ? topic.implicitWidth : plain.implicitWidth
    implicitHeight: 15
    TopicChip {
        id: topic
        visible: root.chip.symbol !== ""
        title: root.chip.title
        symbol: root.chip.symbol
        color: root.chip.symbol !== "" ? root.chip.color : "transparent"
        help: root.chip.tooltip
        pal: root.pal
    }
    ListChip {
        id: plain
        visible: root.chip.symbol === ""
        icon: root.chip.icon
        title: root.chip.title
        // A chip without a colour of its own takes the palette's tertiary text.
        color: root.chip.color !== undefined ? root.chip.color : root.pal.text3
    }
}
