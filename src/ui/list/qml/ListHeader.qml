import QtQuick
import Wren.Kit

// The top of the list: title with the filter chip, the counts and sync line, the header buttons, and
// the search field. Two rows when a narrow list has the sidebar hidden beside a shown reader.
Column {
    id: root
    property var pal: Kit.light
    property var card
    spacing: 12

    component SidebarButton: GlassGroup {
        id: sidebarGroup
        property var card
        ToolIconButton {
            objectName: "showSidebar"
            pal: sidebarGroup.pal
            icon: "sidebar-left"
            help: "Show Sidebar"
            onClicked: sidebarGroup.card.showSidebar()
        }
    }

    component TitleBlock: Column {
        id: block
        property var card
        property var pal
        readonly property color blue: "#3f86f7"
        spacing: 2
        Row {
            width: parent.width
            spacing: 6
            Text {
                objectName: "listTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - (chip.visible ? chip.width + 6 : 0))
                text: block.card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 17
                font.weight: Font.DemiBold
                font.letterSpacing: -0.2
                color: block.pal.text
            }
            Item {
                id: chip
                objectName: "filterChip"
                visible: opacity > 0
                opacity: block.card.filterTitle !== "" ? 1 : 0
                scale: block.card.filterTitle !== "" ? 1 : 0.8
                Behavior on opacity { NumberAnimation { duration: Kit.springMs(0.25, 0.85); easing: Kit.springEasing(0.25, 0.85) } }
                Behavior on scale { NumberAnimation { duration: Kit.springMs(0.25, 0.85); easing: Kit.springEasing(0.25, 0.85) } }
                anchors.verticalCenter: parent.verticalCenter
                width: chipRow.implicitWidth + 14
                height: 20
                // Keeps the last title while the chip fades out.
                property string shownTitle
                Connections {
                    target: block.card
                    function onStoreChanged() { if (block.card.filterTitle !== "") chip.shownTitle = block.card.filterTitle }
                }
                Component.onCompleted: shownTitle = block.card.filterTitle
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: Qt.rgba(block.blue.r, block.blue.g, block.blue.b, 0.12)
                }
                Row {
                    id: chipRow
                    x: 7
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.shownTitle
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: block.blue
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9; height: 9; size: 9
                        name: "cancel-01"
                        color: block.blue
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: block.card.chooseFilter(0) }
                OptionalHelp { text: "Show all mail again"; pal: block.pal }
            }
        }
        // The full subtitle when it fits, else its last part alone.
        FadingText {
            id: subtitle
            objectName: "subtitle"
            readonly property string full: block.card.subtitleParts.join(" · ")
            readonly property string last: block.card.subtitleParts.length > 0
                ? block.card.subtitleParts[block.card.subtitleParts.length - 1] : full
            width: parent.width
            text: fullMetrics.advanceWidth <= width ? full : last
            font.pixelSize: 11
            color: block.pal.text3
            TextMetrics { id: fullMetrics; font.pixelSize: 11; text: subtitle.full }
        }
    }

    component Buttons: Row {
        id: buttons
        property var card
        property var pal
        readonly property color blue: "#3f86f7"
        spacing: 6
        GlassGroup {
            pal: buttons.pal
            RefreshButton { pal: buttons.pal; card: buttons.card }
            DropMenu {
                objectName: "filterMenu"
                pal: buttons.pal
                help: "Smart Inbox and filters"
                items: () => buttons.card.filterMenu.map((row, i) => ({
                    kind: row.kind, title: row.title, checked: row.checked,
                    icon: row.icon !== "" ? row.icon : undefined,
                    symbol: row.symbol !== "" ? row.symbol : undefined,
                    action: () => buttons.card.filterMenuChosen(i)
                }))
                Item {
                    width: 36; height: 36
                    Icon {
                        anchors.centerIn: parent
                        width: 16; height: 16; size: 16
                        name: "inbox-unread"
                        color: buttons.blue
                    }
                    Rectangle {
                        visible: buttons.card.filterTitle !== ""
                        x: 18 + 8 - 3 + 3; y: 18 - 8 - 3 - 2
                        width: 6; height: 6; radius: 3
                        color: buttons.blue
                    }
                }
            }
            ToolIconButton {
                objectName: "editSwitch"
                pal: buttons.pal
                icon: "pencil-edit-02"
                help: buttons.card.editMode ? "Done" : "Select Messages"
                tint: buttons.card.editMode ? buttons.blue : "transparent"
                onClicked: buttons.card.toggleEditMode()
            }
        }
        GlassGroup {
            objectName: "readerGroup"
            visible: opacity > 0
            opacity: buttons.card.readerButton ? 1 : 0
            scale: buttons.card.readerButton ? 1 : 0.8
            width: buttons.card.readerButton ? implicitWidth : 0
            // The reading pane's own spring: the button comes and goes as the pane does.
            Behavior on opacity { NumberAnimation { duration: Kit.springMs(0.28, 0.85); easing: Kit.springEasing(0.28, 0.85) } }
            Behavior on scale { NumberAnimation { duration: Kit.springMs(0.28, 0.85); easing: Kit.springEasing(0.28, 0.85) } }
            pal: buttons.pal
            ToolIconButton {
                objectName: "showReader"
                pal: buttons.pal
                icon: "sidebar-right"
                help: CommandKeys.text("Show Reading Pane (⌥⌘R)")
                tint: buttons.blue
                onClicked: buttons.card.showReader()
            }
        }
    }

    // One row: the sidebar button when the sidebar is hidden, the title, the buttons.
    Item {
        visible: !root.card.twoRowHeader
        width: root.width
        height: Math.max(36, oneTitle.implicitHeight)
        SidebarButton {
            id: oneSidebar
            visible: root.card.showSidebarButton
            x: 62
            anchors.verticalCenter: parent.verticalCenter
            card: root.card
            pal: root.pal
        }
        TitleBlock {
            id: oneTitle
            x: oneSidebar.visible ? oneSidebar.x + oneSidebar.width + 8 : 0
            width: Math.max(0, oneButtons.x - 8 - x)
            anchors.verticalCenter: parent.verticalCenter
            card: root.card
            pal: root.pal
        }
        Buttons {
            id: oneButtons
            x: parent.width - width
            anchors.verticalCenter: parent.verticalCenter
            card: root.card
            pal: root.pal
        }
    }
    // Two rows: the sidebar button and the buttons, then the title.
    Item {
        visible: root.card.twoRowHeader
        width: root.width
        height: 36
        SidebarButton {
            x: 62
            anchors.verticalCenter: parent.verticalCenter
            card: root.card
            pal: root.pal
        }
        Buttons {
            x: parent.width - width
            anchors.verticalCenter: parent.verticalCenter
            card: root.card
            pal: root.pal
        }
    }
    TitleBlock {
        visible: root.card.twoRowHeader
        width: root.width
        card: root.card
        pal: root.pal
    }
    ListSearchField {
        width: root.width
        pal: root.pal
        card: root.card
    }
}
