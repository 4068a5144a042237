import QtQuick
import Wren.Kit
import Wren.Sidebar
import Wren.Rail

// The account rail at the window's left edge: All Inboxes, the tools, one tile per account of the
// workspace and the add-account button, over a foot group of round buttons.
Item {
    id: root
    required property AccountRailModel rail
    required property SidebarModel sidebar
    property var pal: Kit.light
    property Item selectedTile: null
    // The service-status popover is open.
    property bool showStatus: false

    objectName: "accountRail"
    clip: true

    function follow(entry) {
        if (entry.selected && entry.accountID === "" && entry.kind !== "divider")
            selectedTile = entry
    }

    Rectangle {
        anchors.fill: parent
        color: root.pal.rail
    }
    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: root.pal.frameSelection
        opacity: 0.7
    }
    Flickable {
        id: scroller
        objectName: "accountRailList"
        anchors.top: parent.top
        anchors.topMargin: 50
        anchors.bottom: footer.top
        width: parent.width
        contentHeight: tiles.height + 4
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Rectangle {
            id: glide
            readonly property Item target: root.selectedTile
            readonly property var spring: Kit.spring(0.3, 0.85)
            visible: target !== null && target.selected
            x: (scroller.width - 46) / 2
            y: target ? tiles.y + target.y : 0
            width: 46
            height: 36
            radius: 8
            color: root.pal.frameSelection
            Behavior on y { SpringAnimation { spring: glide.spring.spring; damping: glide.spring.damping; epsilon: 0.25 } }
        }
        Column {
            id: tiles
            y: 2
            width: scroller.width
            spacing: 4
            Repeater {
                model: root.rail.tiles
                delegate: Item {
                    id: entry
                    required property string kind
                    required property string key
                    required property real rowHeight
                    required property string title
                    required property string subtitle
                    required property string icon
                    required property string tooltip
                    required property string countText
                    required property var countColor
                    required property bool selected
                    required property string accountID
                    required property int tint
                    required property string provider
                    required property real avatarSize

                    objectName: "tile:" + key
                    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                    width: accountID !== "" ? 60 : 46
                    height: rowHeight
                    onSelectedChanged: root.follow(entry)
                    Component.onCompleted: root.follow(entry)
                    Component.onDestruction: if (root.selectedTile === entry) root.selectedTile = null

                    Loader {
                        anchors.horizontalCenter: parent.horizontalCenter
                        sourceComponent: entry.kind === "divider" ? divider
                            : entry.kind === "action" ? button
                            : entry.accountID !== "" ? account
                            : tile
                    }
                    Component {
                        id: divider
                        RailDivider { pal: root.pal }
                    }
                    Component {
                        id: button
                        RailButton {
                            pal: root.pal
                            icon: entry.icon
                            title: entry.title
                            onClicked: root.rail.activate(entry.key)
                        }
                    }
                    Component {
                        id: tile
                        RailItem {
                            pal: root.pal
                            icon: entry.icon
                            tooltip: entry.tooltip
                            countText: entry.countText
                            countColor: entry.countColor
                            selected: entry.selected
                            onClicked: root.rail.activate(entry.key)
                        }
                    }
                    Component {
                        id: account
                        AccountRailButton {
                            objectName: "accountTile"
                            pal: root.pal
                            size: entry.avatarSize
                            tint: entry.tint
                            provider: entry.provider
                            initials: entry.icon
                            badge: entry.countText
                            selected: entry.selected
                            tooltip: entry.tooltip
                            label: entry.subtitle
                            onClicked: root.rail.activate(entry.key)
                            onMenuRequested: at => photoMenu.open(at, entry.accountID)
                        }
                    }
                }
            }
        }
    }
    AccountPhotoMenu {
        id: photoMenu
        photos: root.sidebar.photos
    }

    // The list fades out at both ends: the ground colour over the first 3 % and the last 5 %.
    Rectangle {
        anchors.top: scroller.top
        width: scroller.width - 1
        height: scroller.height * 0.03
        gradient: Gradient {
            GradientStop { position: 0; color: root.pal.rail }
            GradientStop { position: 1; color: Qt.rgba(root.pal.rail.r, root.pal.rail.g, root.pal.rail.b, 0) }
        }
    }
    Rectangle {
        anchors.bottom: scroller.bottom
        width: scroller.width - 1
        height: scroller.height * 0.05
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(root.pal.rail.r, root.pal.rail.g, root.pal.rail.b, 0) }
            GradientStop { position: 1; color: root.pal.rail }
        }
    }
    Column {
        id: footer
        objectName: "accountRailFooter"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4
        RailDivider {
            anchors.horizontalCenter: parent.horizontalCenter
            pal: root.pal
        }
        FooterButton {
            id: statusButton
            objectName: "accountRailStatus"
            anchors.horizontalCenter: parent.horizontalCenter
            pal: root.pal
            icon: "cloud-server"
            help: "Mail service status"
            dot: root.sidebar.statusColor
            onClicked: root.showStatus = !root.showStatus
            Loader {
                active: root.showStatus
                sourceComponent: StatusPopover {
                    sidebar: root.sidebar
                    anchor: statusButton
                    pal: root.pal
                    onDismissed: root.showStatus = false
                }
            }
        }
        FooterButton {
            objectName: "accountRailActivity"
            anchors.horizontalCenter: parent.horizontalCenter
            pal: root.pal
            icon: "notification-01"
            help: "Activity"
            onClicked: root.sidebar.toggleActivity()
        }
        Item {
            width: appearance.width
            height: appearance.height + 8
            anchors.horizontalCenter: parent.horizontalCenter
            AppearanceSwitch {
                id: appearance
                y: 4
                horizontal: false
                sidebar: root.sidebar
                pal: root.pal
            }
        }
        FooterButton {
            objectName: "accountRailSettings"
            anchors.horizontalCenter: parent.horizontalCenter
            pal: root.pal
            icon: "settings-02"
            help: CommandKeys.text("Settings (⌘,)")
            onClicked: root.sidebar.settingsRequested()
        }
        FooterButton {
            objectName: "accountRailCollapse"
            anchors.horizontalCenter: parent.horizontalCenter
            pal: root.pal
            icon: "sidebar-left"
            help: CommandKeys.text("Collapse Sidebar to Icons (⌃⌘S)")
            onClicked: root.sidebar.collapseSidebar()
        }
    }
}
