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
    // A click anywhere in the window that opened it closes it; the click goes no further, as over the
    // panels. The popover cannot take the keyboard, so its window's Escape comes here too.
    Item {
        id: catcher
        // Where the keyboard was, to go back to when the popover closes.
        property Item before: null
        objectName: "statusPopoverCatcher"
        parent: root.transientParent ? root.transientParent.contentItem : null
        anchors.fill: parent
        z: 1000
        Keys.onEscapePressed: root.dismissed()
        Component.onCompleted: {
            before = root.transientParent ? root.transientParent.activeFocusItem : null
            forceActiveFocus()
        }
        Component.onDestruction: if (before) before.forceActiveFocus()
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: root.dismissed()
            onWheel: (wheel) => wheel.accepted = true
        }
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
