import QtQuick
import Wren.Kit

// One icon tile of a rail, 46 × 36, with an optional count badge over its top trailing corner. The
// selected background is the rail's gliding highlight; the tile draws its hover only.
Item {
    id: root
    property var pal
    property string icon
    property var iconColor
    property string tooltip
    property string countText
    // A strong badge is white on this colour; without one the badge takes the frame's colours.
    property var countColor
    property bool selected: false
    // Drawn instead of the icon (an account's avatar).
    property Component mark: null
    signal clicked()

    readonly property bool hover: area.containsMouse
    width: 46
    height: 36
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.onPressAction: root.clicked()

    SidebarRowHighlight {
        anchors.fill: parent
        pal: root.pal
        hover: root.hover && !root.selected
    }
    Loader {
        anchors.centerIn: parent
        sourceComponent: root.mark
        active: root.mark !== null
    }
    Icon {
        anchors.centerIn: parent
        visible: root.mark === null
        width: 17; height: 17; size: 17
        weight: 1
        name: root.icon
        color: root.iconColor !== undefined && root.iconColor !== null ? root.iconColor : root.pal.frameText
    }
    // Ringed in the frame colour, so the badge looks cut out of what lies behind it.
    Rectangle {
        id: ring
        readonly property bool strong: root.countColor !== undefined && root.countColor !== null
        objectName: "railBadge"
        visible: opacity > 0
        opacity: root.countText !== "" ? 1 : 0
        scale: root.countText !== "" ? 1 : 0.00001
        x: root.width - badge.width + 3 - 1.5
        y: 1 - 1.5
        width: badge.width + 3
        height: badge.height + 3
        radius: height / 2
        color: root.pal.frame
        Behavior on opacity { NumberAnimation { duration: Kit.springMs(0.25, 0.85); easing: Kit.springEasing(0.25, 0.85) } }
        Behavior on scale { NumberAnimation { duration: Kit.springMs(0.25, 0.85); easing: Kit.springEasing(0.25, 0.85) } }
        Rectangle {
            id: badge
            anchors.centerIn: parent
            width: Math.max(16, label.implicitWidth + 8)
            height: 16
            radius: height / 2
            color: ring.strong ? root.countColor : root.pal.frameSelection
            Text {
                id: label
                anchors.centerIn: parent
                text: root.countText
                textFormat: Text.PlainText
                font.pointSize: 9.5 * 0.75 // 9.5 pixels at 96 dpi
                font.weight: Font.DemiBold
                color: ring.strong ? "white" : root.pal.frameText
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
    OptionalHelp { text: root.tooltip; pal: root.pal }
}
