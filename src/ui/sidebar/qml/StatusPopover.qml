import QtQuick
import QtQuick.Window
import Wren.Kit
import Wren.Sidebar

// The service-status popover beside its button: to the right of a rail's button, above the
// footer's line. Its own window, so it may reach past the column that opened it.
Window {
    id: root
    required property SidebarModel sidebar
    required property Item anchor
    property var pal: Kit.light
    // "trailing" opens right of the anchor, "above" over it.
    property string side: "trailing"
    signal dismissed()

    objectName: "statusPopover"
    flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
    transientParent: anchor.Window.window
    color: pal.card
    width: status.width
    height: status.height
    x: side === "trailing" ? anchor.mapToGlobal(anchor.width + 8, 0).x : anchor.mapToGlobal(0, 0).x
    y: side === "trailing" ? anchor.mapToGlobal(0, anchor.height / 2).y - height / 2
                           : anchor.mapToGlobal(0, 0).y - height - 8
    visible: true

    // A deactivated window takes its popover away, as a click elsewhere would.
    Connections {
        target: root.transientParent
        function onActiveChanged() { if (!root.transientParent.active) root.dismissed() }
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: root.pal.outline
    }
    ServiceStatusView {
        id: status
        sidebar: root.sidebar
        pal: root.pal
    }
}
