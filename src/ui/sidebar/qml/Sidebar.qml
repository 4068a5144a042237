import QtQuick
import QtQuick.Window
import Wren.Kit
import Wren.Sidebar

// The full sidebar: the top bar, the new-message and assistant buttons, the scrolling list of
// mailboxes and sections, and (without the account rail) the footer with the status line.
Item {
    id: root
    required property SidebarModel sidebar
    property var pal: Kit.light

    objectName: "sidebarView"
    clip: true
    // The entry drawn as selected, if any.
    property Item selectedEntry: null
    // The service-status popover is open.
    property bool showStatus: false

    // Rounds the trailing corners of the column's ground (the floating sidebar); its leading corners
    // stay square against the window's edge.
    property real trailingRadius: 0

    Rectangle {
        anchors.fill: parent
        radius: root.trailingRadius
        color: root.pal.frame
        Rectangle {
            visible: root.trailingRadius > 0
            width: parent.width / 2
            height: parent.height
            color: root.pal.frame
        }
    }
    function follow(entry) {
        // A deselected entry keeps the highlight's place until the next one is selected, so the
        // highlight glides from the old row instead of from the top.
        if (entry.selected && (entry.kind === "mailbox" || entry.kind === "tool"))
            selectedEntry = entry
    }
    Row {
        id: actions
        x: 12
        y: 50
        spacing: 8
        NewMessageButton {
            objectName: "newMessage"
            width: root.width - 24 - 36 - 8
            labelWidth: width
            pal: root.pal
            accent: root.sidebar.accent
            onClicked: root.sidebar.newMessage()
        }
        RoundGlassButton {
            objectName: "assistantButton"
            size: 36
            icon: "sparkles"
            help: CommandKeys.text("WrenfieldAI (⌘J)")
            pal: root.pal
            onClicked: root.sidebar.toggleAssistant()
        }
    }
    Flickable {
        id: scroller
        objectName: "sidebarList"
        anchors.top: actions.bottom
        anchors.topMargin: 10
        anchors.bottom: footer.visible ? footer.top : parent.bottom
        width: parent.width
        contentHeight: list.height + 6 + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // The one selected highlight of the column: it glides from row to row as the selection moves.
        Rectangle {
            id: glide
            objectName: "selectionHighlight"
            readonly property Item target: root.selectedEntry
            readonly property var spring: Kit.spring(0.3, 0.85)
            visible: target !== null && target.selected
            x: 10
            y: target ? list.y + target.y + target.gapAbove : 0
            width: scroller.width - 20
            height: target ? target.rowHeight : 0
            radius: 8
            color: root.pal.frameSelection
            Behavior on y { SpringAnimation { spring: glide.spring.spring; damping: glide.spring.damping; epsilon: 0.25 } }
            Behavior on height { SpringAnimation { spring: glide.spring.spring; damping: glide.spring.damping; epsilon: 0.25 } }
        }
        Column {
            id: list
            y: 6
            width: scroller.width
            Repeater {
                model: root.sidebar.rows
                delegate: SidebarEntry {
                    id: entry
                    width: list.width
                    onSelectedChanged: root.follow(entry)
                    Component.onCompleted: root.follow(entry)
                    Component.onDestruction: if (root.selectedEntry === entry) root.selectedEntry = null
                    sidebar: root.sidebar
                    pal: root.pal
                    photoMenu: accountPhotos
                }
            }
        }
    }
    Item {
        id: footer
        objectName: "sidebarFooter"
        visible: !root.sidebar.withRail
        anchors.bottom: parent.bottom
        width: parent.width
        height: 48
        property bool hover: footerHover.hovered

        HoverHandler { id: footerHover }
        Row {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            visible: footer.hover
            FooterButton {
                pal: root.pal
                icon: "sidebar-left"
                help: CommandKeys.text("Collapse Sidebar to Icons (⌃⌘S)")
                onClicked: root.sidebar.collapseSidebar()
            }
            FooterButton {
                pal: root.pal
                icon: "notification-01"
                help: "Activity"
                onClicked: root.sidebar.toggleActivity()
            }
        }
        AppearanceSwitch {
            anchors.right: settingsButton.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: footer.hover
            sidebar: root.sidebar
            pal: root.pal
        }
        SyncLine {
            id: syncLine
            objectName: "syncLine"
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: !footer.hover
            pal: root.pal
            dot: root.sidebar.statusColor
            text: root.sidebar.syncLine
            onClicked: root.showStatus = !root.showStatus
            Loader {
                active: root.showStatus
                sourceComponent: StatusPopover {
                    sidebar: root.sidebar
                    anchor: syncLine
                    side: "above"
                    pal: root.pal
                    onDismissed: root.showStatus = false
                }
            }
        }
        FooterButton {
            id: settingsButton
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal
            icon: "settings-02"
            help: CommandKeys.text("Settings (⌘,)")
            onClicked: root.sidebar.settingsRequested()
        }
    }
    AccountPhotoMenu {
        id: accountPhotos
        photos: root.sidebar.photos
    }
    Loader {
        active: root.sidebar.editor !== null
        sourceComponent: SmartFolderEditor {
            editor: root.sidebar.editor
            pal: root.pal
            transientParent: root.Window.window
            onClosed: root.sidebar.closeEditor()
        }
    }
}
