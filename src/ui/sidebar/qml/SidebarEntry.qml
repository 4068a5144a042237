import QtQuick
import Wren.Kit
import Wren.Sidebar

// One element of the sidebar's list, drawn by its kind, standing `gapAbove` below the previous one
// and inset 10 from the column's edges.
Item {
    id: root
    required property SidebarModel sidebar
    required property var pal
    required property string kind
    required property string key
    required property real gapAbove
    required property real rowHeight
    required property string title
    required property string subtitle
    required property string icon
    required property string tooltip
    required property var iconColor
    required property string countText
    required property var countColor
    required property bool selected
    required property string chevron
    required property string chevronHelp
    required property int indent
    required property bool middleTruncate
    required property bool quietChevron
    required property bool strongTitle
    required property string menu
    required property string command
    required property string accountID
    required property int tint
    required property string provider
    required property real avatarSize
    required property string section
    required property bool collapsed
    required property bool working
    // The column's account picture menu, which the account rows open.
    property AccountPhotoMenu photoMenu: null

    objectName: "entry:" + key
    height: gapAbove + rowHeight

    DropMenuState {
        id: menuState
        items: () => root.menuItems()
    }
    function menuItems() {
        if (menu === "smartBox")
            return [{ title: "Hide from Sidebar", action: () => sidebar.hideBox(key) }]
        if (menu === "label") {
            const colours = sidebar.labelColorNames.map((name, i) => ({ title: name, action: () => sidebar.recolor(key, i) }))
            return [{ kind: "submenu", title: "Colour", children: colours },
                    { title: "Delete Label", destructive: true, action: () => sidebar.deleteItem(key) }]
        }
        if (menu === "smartFolder")
            return [{ title: "Edit Smart Folder…", action: () => sidebar.editSmartFolder(key) },
                    { title: "Delete Smart Folder", destructive: true, action: () => sidebar.deleteItem(key) }]
        return []
    }

    Loader {
        x: 10
        y: root.gapAbove
        sourceComponent: root.kind === "head" ? head
            : root.kind === "mailbox" ? mailbox
            : root.kind === "action" ? action
            : root.kind === "tool" ? tool
            : root.kind === "signIn" ? signIn
            : root.kind === "focusedHeader" ? focused
            : root.kind === "newLabel" ? newLabel
            : null
    }
    Component {
        id: head
        SidebarHead {
            // The head draws its own inset; it spans the column.
            x: -10
            width: root.width
            height: root.rowHeight
            pal: root.pal
            title: root.title
            collapsible: true
            collapsed: root.collapsed
            onToggled: root.sidebar.toggleSection(root.section)
            trailing: root.command === "" ? null : addButton
        }
    }
    Component {
        id: addButton
        HeadAddButton {
            pal: root.pal
            help: root.command === "newLabel" ? "New Label" : "New Smart Folder"
            onClicked: root.sidebar.command(root.command)
        }
    }
    Component {
        id: mailbox
        SidebarRow {
            width: root.width - 20
            height: root.rowHeight
            pal: root.pal
            key: root.key
            title: root.title
            subtitle: root.subtitle
            icon: root.icon
            iconColor: root.iconColor
            countText: root.countText
            countColor: root.countColor
            selected: root.selected
            chevron: root.chevron
            chevronHelp: root.chevronHelp
            indent: root.indent
            middleTruncate: root.middleTruncate
            quietChevron: root.quietChevron
            strongTitle: root.strongTitle
            tooltip: root.tooltip
            menu: root.menu
            accountID: root.accountID
            tint: root.tint
            provider: root.provider
            avatarSize: root.avatarSize
            onClicked: root.sidebar.open(root.key)
            onKeyChosen: root.sidebar.handToList()
            onChevronClicked: root.sidebar.toggleChevron(root.key)
            onDropped: texts => root.sidebar.drop(root.key, texts)
            onMenuRequested: at => {
                if (root.menu === "account")
                    root.photoMenu?.open(at, root.accountID)
                else if (root.menu !== "")
                    menuState.open(at)
            }
        }
    }
    Component {
        id: action
        SidebarActionRow {
            width: root.width - 20
            height: root.rowHeight
            pal: root.pal
            icon: root.icon
            title: root.title
            indent: root.indent
            tooltip: root.tooltip
            onClicked: root.sidebar.command(root.command)
        }
    }
    Component {
        id: tool
        ToolRow {
            width: root.width - 20
            height: root.rowHeight
            pal: root.pal
            icon: root.icon
            title: root.title
            selected: root.selected
            onClicked: root.sidebar.openTool(root.key)
        }
    }
    Component {
        id: signIn
        SignInAgainRow {
            width: root.width - 20
            height: root.rowHeight
            pal: root.pal
            tooltip: root.tooltip
            working: root.working
            onClicked: root.sidebar.signIn(root.key)
        }
    }
    Component {
        id: focused
        FocusedAccountHeader {
            width: root.width - 20
            height: root.rowHeight
            pal: root.pal
            title: root.title
            subtitle: root.subtitle
            initials: root.icon
            tint: root.tint
            onCloseClicked: root.sidebar.showAllAccounts()
        }
    }
    Component {
        id: newLabel
        NewLabelField {
            width: root.width - 20
            height: root.rowHeight
            pal: root.pal
            onCommitted: text => root.sidebar.commitNewLabel(text)
            onCancelled: root.sidebar.cancelNewLabel()
        }
    }
}
