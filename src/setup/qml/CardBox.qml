import QtQuick
import Wren.Kit

// The pill-filled rounded card of the sign-in pane's panels; its content is inset 14 all round.
Rectangle {
    id: root
    property var pal: Kit.light
    property real inset: 14
    default property alias content: holder.data
    readonly property real innerWidth: width - 2 * inset

    implicitHeight: holder.childrenRect.height + 2 * inset
    radius: 12
    color: pal.pill
    Item {
        id: holder
        x: root.inset; y: root.inset
        width: root.innerWidth
        height: childrenRect.height
    }
}
