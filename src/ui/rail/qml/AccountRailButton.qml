import QtQuick
import Wren.Kit

// An account in the rail: its tile in a 60-wide frame, the selection pill at the rail's left edge,
// the tooltip, and the picture menu on a right click or press and hold.
Item {
    id: root
    property var pal
    property real size: 40
    property int tint: 0
    property string provider: "imap"
    property string initials
    property string badge: ""
    property bool selected: false
    property string tooltip
    property string label
    signal clicked()
    signal menuRequested(Item at)

    readonly property bool hover: area.containsMouse
    width: 60
    height: size + 14
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.selected: selected
    Accessible.onPressAction: root.clicked()

    Rectangle {
        objectName: "selectionPill"
        x: -6
        anchors.verticalCenter: parent.verticalCenter
        width: 4
        height: root.selected ? root.size * 0.7 : root.hover ? 10 : 0
        radius: 2
        color: root.pal.frameText
        opacity: root.selected || root.hover ? 1 : 0
        Behavior on height { NumberAnimation { duration: Kit.springMs(0.25, 0.85); easing: Kit.springEasing(0.25, 0.85) } }
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    AccountTile {
        anchors.centerIn: parent
        pal: root.pal
        size: root.size
        tint: root.tint
        provider: root.provider
        initials: root.initials
        badge: root.badge
        lifted: root.hover || root.selected
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => mouse.button === Qt.RightButton ? root.menuRequested(root) : root.clicked()
        onPressAndHold: root.menuRequested(root)
    }
    OptionalHelp { text: root.tooltip; pal: root.pal }
}
