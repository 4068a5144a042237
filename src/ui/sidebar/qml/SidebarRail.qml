import QtQuick
import Wren.Kit
import Wren.Sidebar

// The collapsed sidebar: the new-message and assistant buttons, every destination as an icon tile,
// and a footer of round buttons (status, activity, appearance, settings, expand).
Item {
    id: root
    required property SidebarModel sidebar
    property var pal: Kit.light
    // The service-status popover is open.
    property bool showStatus: false
    property Item selectedTile: null

    objectName: "sidebarRail"
    clip: true

    function follow(entry) {
        if (entry.selected && entry.kind !== "divider")
            selectedTile = entry
    }

    Rectangle {
        anchors.fill: parent
        color: root.pal.frame
    }
    // The top 50 points lie under the window buttons and move the window.
    Column {
        id: actions
        y: 50
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        RailComposeButton {
            objectName: "railCompose"
            anchors.horizontalCenter: parent.horizontalCenter
            pal: root.pal
            accent: root.sidebar.accent
            onClicked: root.sidebar.newMessage()
            onFilesDropped: urls => root.sidebar.newMessageWith(urls)
        }
        RoundGlassButton {
            objectName: "railAssistant"
            anchors.horizontalCenter: parent.horizontalCenter
            size: 36
            icon: "sparkles"
            help: CommandKeys.text("WrenfieldAI (⌘J)")
            pal: root.pal
            onClicked: root.sidebar.toggleAssistant()
        }
    }
    Flickable {
        id: scroller
        objectName: "railList"
        anchors.top: actions.bottom
        anchors.topMargin: 10
        anchors.bottom: footer.top
        width: parent.width
        contentHeight: tiles.height + 12
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // The one selected highlight of the rail glides from tile to tile.
        Rectangle {
            id: glide
            objectName: "railHighlight"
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
            y: 6
            width: scroller.width
            spacing: 2
            Repeater {
                model: root.sidebar.railTiles
                delegate: RailEntry {
                    id: entry
                    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                    sidebar: root.sidebar
                    pal: root.pal
                    onSelectedChanged: root.follow(entry)
                    Component.onCompleted: root.follow(entry)
                    Component.onDestruction: if (root.selectedTile === entry) root.selectedTile = null
                }
            }
        }
    }
    Column {
        id: footer
        objectName: "railFooter"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 9
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4
        RailDivider {
            anchors.horizontalCenter: parent.horizontalCenter
            pal: root.pal
        }
        FooterButton {
            id: statusButton
            objectName: "railStatus"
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
            objectName: "railActivity"
            anchors.horizontalCenter: parent.horizontalCenter
            pal: root.pal
            icon: "notification-01"
            help: "Activity"
            onClicked: root.sidebar.toggleActivity()
        }
        Item {
            width: appearance.width
            height: appearance.height + 4
            anchors.horizontalCenter: parent.horizontalCenter
            AppearanceSwitch {
                id: appearance
                y: 2
                horizontal: false
                sidebar: root.sidebar
                pal: root.pal
            }
        }
        FooterButton {
            objectName: "railSettings"
            anchors.horizontalCenter: parent.horizontalCenter
            pal: root.pal
            icon: "settings-02"
            help: CommandKeys.text("Settings (⌘,)")
            onClicked: root.sidebar.settingsRequested()
        }
        Item {
            width: 30
            height: 32
            anchors.horizontalCenter: parent.horizontalCenter
            FooterButton {
                objectName: "railExpand"
                y: 2
                pal: root.pal
                icon: "sidebar-left"
                help: CommandKeys.text("Expand Sidebar (⌃⌘S)")
                onClicked: root.sidebar.expandSidebar()
            }
        }
    }
}
