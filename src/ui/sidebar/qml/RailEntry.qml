import QtQuick
import Wren.Kit
import Wren.Sidebar

// One element of the icon rail's list, drawn by its kind: a tile, the add-account button or a divider.
Item {
    id: root
    required property SidebarModel sidebar
    required property var pal
    required property string kind
    required property string key
    required property real rowHeight
    required property string title
    required property string icon
    required property string tooltip
    required property var iconColor
    required property string countText
    required property var countColor
    required property bool selected
    required property string accountID
    required property int tint
    required property string provider
    required property real avatarSize

    objectName: "tile:" + key
    width: 46
    height: rowHeight

    Loader {
        anchors.horizontalCenter: parent.horizontalCenter
        sourceComponent: root.kind === "divider" ? divider : root.kind === "action" ? button : tile
    }
    Component {
        id: divider
        RailDivider { pal: root.pal }
    }
    Component {
        id: button
        RailButton {
            pal: root.pal
            icon: root.icon
            title: root.title
            onClicked: root.sidebar.command("addAccount")
        }
    }
    Component {
        id: tile
        RailItem {
            pal: root.pal
            icon: root.icon
            iconColor: root.iconColor
            tooltip: root.tooltip
            countText: root.countText
            countColor: root.countColor
            selected: root.selected
            mark: root.accountID === "" ? null : avatar
            onClicked: root.kind === "tool" ? root.sidebar.openTool(root.key) : root.sidebar.open(root.key)
        }
    }
    Component {
        id: avatar
        AccountAvatar {
            pal: root.pal
            size: root.avatarSize
            tint: root.tint
            provider: root.provider
        }
    }
}
