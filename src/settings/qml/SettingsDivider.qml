import QtQuick
import Wren.Kit

// The line a pane draws between two items of a group.
Rectangle {
    property var pal: Kit.light
    width: parent ? parent.width : 0
    height: 1
    color: pal.hair
}
