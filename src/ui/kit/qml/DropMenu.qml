import QtQuick
import Wren.Kit

// Wraps any label: a press on it opens a drop-down of the rows that `items` gives at that moment,
// once per press. The label keeps its own look and sets the control's size.
Item {
    id: root
    property string help
    property var pal: Kit.light
    property alias items: menu.items
    property alias alignment: menu.alignment
    property alias minWidth: menu.minWidth
    property alias matchWidth: menu.matchWidth
    // Opens by itself shortly after it is shown, for the snapshot mode's pictures.
    property bool opensForSnapshot: false
    default property alias label: holder.data
    // The corners of the focus ring round the label.
    property real focusRadius: 6

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    Accessible.role: Accessible.Button
    Accessible.name: help
    Accessible.onPressAction: menu.open(root)
    activeFocusOnTab: enabled
    // Shows the rows `items` gives now in the open drop-down; nothing when it is closed.
    function refresh() { menu.refresh() }

    Keys.onSpacePressed: menu.open(root)
    Keys.onReturnPressed: menu.open(root)
    Keys.onEnterPressed: menu.open(root)

    DropMenuState {
        id: menu
        objectName: "menuState"
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    MouseArea {
        anchors.fill: parent
        onPressed: menu.open(root)
    }
    OptionalHelp {
        text: root.help
        pal: root.pal
    }
    FocusRing { cornerRadius: root.focusRadius }
    Timer {
        interval: 300
        running: root.opensForSnapshot && root.visible && root.enabled
        onTriggered: menu.open(root)
    }
}
