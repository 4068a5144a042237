import QtQuick
import Wren.Kit

// The header line above a sidebar section: the title, a chevron that collapses the section and a
// trailing control shown while the pointer is over the header. The caller owns `collapsed`.
Item {
    id: root
    property var pal: Kit.light
    property string title
    property bool collapsible: false
    property bool collapsed: false
    property Component trailing: null
    signal toggled(bool collapsed)

    readonly property bool hover: area.containsMouse
    readonly property string tooltip: Kit.sidebarHeadTooltip(title, collapsible, collapsed)
    implicitHeight: 26
    height: 26
    Accessible.role: collapsible ? Accessible.Button : Accessible.Heading
    Accessible.name: title
    Accessible.onPressAction: if (root.collapsible) root.toggled(!root.collapsed)

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: if (root.collapsible) root.toggled(!root.collapsed)
    }
    Row {
        x: 21
        anchors.verticalCenter: parent.verticalCenter
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font.pointSize: 11.5 * 0.75 // 11.5 pixels at 96 dpi
            font.weight: Font.DemiBold
            color: root.pal.frameMuted
        }
        Item {
            visible: root.collapsible
            width: 4 + 11; height: 11
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                x: 4
                width: 11; height: 11; size: 11
                name: "arrow-down-01"
                color: root.pal.frameMuted
                rotation: root.collapsed ? -90 : 0
                opacity: root.hover || root.collapsed ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
            }
        }
    }
    Loader {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: root.trailing
        opacity: root.hover ? 1 : 0
        enabled: root.hover
        Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
    }
    OptionalHelp { text: root.tooltip; pal: root.pal }
}
