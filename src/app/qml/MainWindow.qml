import QtQuick
import QtQuick.Window
import Wren.Kit
import Wren.App
import Wren.Sidebar
import Wren.List
import Wren.Rail
import Wren.Setup
import Wren.Tour
import QtQuick.Controls
import Wren.Menus
import Wren.Panels
import Wren.Card
import Wren.Reader
import Wren.Assistant

// The main window "main": a frameless window whose columns stand where the shell model puts them.
// The list column holds the message list pane; the detail column shows the reading card around the
// reader.
Window {
    id: window
    required property MainWindowModel shell
    readonly property var pal: shell.palette

    objectName: "main"
    title: "Wrenfield"
    width: 1324
    height: 800
    minimumWidth: shell.minimumWidth
    minimumHeight: shell.minimumHeight
    flags: Qt.Window | Qt.FramelessWindowHint
    color: pal.frame

    onVisibleChanged: if (visible) shell.shown()

    // Every command's shortcut; whether it may run, and what it does, is the shell's to say.
    Repeater {
        model: window.shell.shortcuts
        delegate: Item {
            id: command
            required property var modelData
            Shortcut {
                sequence: command.modelData.keys
                onActivated: window.shell.runCommand(command.modelData.id)
            }
        }
    }

    // The colour behind every pane; it fades when the appearance changes.
    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: window.pal.frame
        Behavior on color { ColorAnimation { duration: 400; easing.type: Easing.InOutQuad } }
    }

    Item {
        objectName: "rail"
        visible: window.shell.rail.width > 0
        x: window.shell.rail.x; y: window.shell.rail.y
        width: window.shell.rail.width; height: window.shell.rail.height
        AppRail {
            anchors.fill: parent
            rail: window.shell.accountRail
            sidebar: window.shell.sidebarModel
            pal: window.pal
        }
    }
    Item {
        objectName: "collapsedRail"
        visible: window.shell.collapsedRail.width > 0
        x: window.shell.collapsedRail.x; y: window.shell.collapsedRail.y
        width: window.shell.collapsedRail.width; height: window.shell.collapsedRail.height
        SidebarRail {
            anchors.fill: parent
            sidebar: window.shell.sidebarModel
            pal: window.pal
        }
    }
    Item {
        objectName: "sidebar"
        visible: window.shell.sidebar.width > 0
        x: window.shell.sidebar.x; y: window.shell.sidebar.y
        width: window.shell.sidebar.width; height: window.shell.sidebar.height
        Sidebar {
            anchors.fill: parent
            sidebar: window.shell.sidebarModel
            pal: window.pal
        }
    }

    // The header strip of the left columns moves the window, as a title bar would.
    WindowDragArea {
        x: 0; y: 0; height: 50
        width: window.shell.content.x
        target: window
    }
    // The workspace switch stands over the drag strip, 10 in from the sidebar's trailing edge.
    WorkspaceMenu {
        visible: window.shell.sidebar.width > 0
        x: window.shell.sidebar.x + window.shell.sidebar.width - width - 10
        y: 11
        workspaces: window.shell.workspaces
        pal: window.pal
    }

    Item {
        objectName: "list"
        visible: window.shell.list.width > 0
        x: window.shell.list.x; y: window.shell.list.y
        width: window.shell.list.width; height: window.shell.list.height
        // Empty parts of the list's header move the window; the header's controls lie above it.
        WindowDragArea {
            width: parent.width
            height: listPane.headerHeight
            target: window
        }
        ListPane {
            id: listPane
            anchors.fill: parent
            pal: window.pal
            card: window.shell.listCard
            tabs: window.shell.smartTabs
            vips: window.shell.vipStrip
            scheduled: window.shell.scheduledList
            onContextMenuRequested: (messageID, x, y) =>
                rowMenu.open(window.shell.listCard.menuTargets(messageID), listPane, x, y)
        }
        RowMenuView {
            id: rowMenu
            anchors.fill: parent
            menu: window.shell.rowMenu
            pal: window.pal
        }
    }
    Item {
        objectName: "detail"
        visible: window.shell.detail.width > 0
        x: window.shell.detail.x; y: window.shell.detail.y
        width: window.shell.detail.width; height: window.shell.detail.height
        DetailCard {
            anchors.fill: parent
            card: window.shell.detailCard
            pal: window.pal
            still: window.shell.reduceMotion
            footPaper: window.shell.reader.footPaper
            ReaderView {
                anchors.fill: parent
                coordinator: window.shell.reader
                pal: window.pal
            }
        }
    }
    RailPanel {
        objectName: "panel"
        visible: window.shell.panel.width > 0
        panels: window.shell.railPanels
        pal: window.pal
        x: window.shell.panel.x; y: window.shell.panel.y
        width: window.shell.panel.width; height: window.shell.panel.height
    }

    ResizeHandle {
        objectName: "sidebarHandle"
        visible: window.shell.sidebarHandle.width > 0
        rect: window.shell.sidebarHandle
        onDragged: (translation) => window.shell.dragHandle(MainWindowModel.SidebarHandle, translation)
        onReleased: window.shell.endHandleDrag(MainWindowModel.SidebarHandle)
        onReset: window.shell.resetHandle(MainWindowModel.SidebarHandle)
    }
    ResizeHandle {
        objectName: "listHandle"
        visible: window.shell.listHandle.width > 0
        rect: window.shell.listHandle
        onDragged: (translation) => window.shell.dragHandle(MainWindowModel.ListHandle, translation)
        onReleased: window.shell.endHandleDrag(MainWindowModel.ListHandle)
        onReset: window.shell.resetHandle(MainWindowModel.ListHandle)
    }

    // Over a window too narrow for the docked sidebar, the sidebar floats at the leading edge above
    // a scrim; a click on the scrim, a chosen mailbox or section, or a wide enough window closes it.
    Item {
        id: floating
        objectName: "floatingSidebar"
        readonly property bool open: window.shell.floatingSidebar.width > 0
        readonly property var spring: Kit.spring(0.25, 0.85)
        // The width it opened at, kept while it slides out.
        property real panelWidth: 0
        Component.onCompleted: panelWidth = window.shell.floatingSidebar.width
        Connections {
            target: window.shell
            function onLayoutChanged() { if (floating.open) floating.panelWidth = window.shell.floatingSidebar.width }
        }
        anchors.fill: parent
        visible: scrim.opacity > 0

        Rectangle {
            id: scrim
            objectName: "floatingScrim"
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.18)
            opacity: floating.open ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Kit.springMs(0.25, 0.85); easing: Kit.springEasing(0.25, 0.85) } }
            MouseArea {
                anchors.fill: parent
                enabled: floating.open
                onClicked: window.shell.closeFloatingSidebar()
            }
        }
        Item {
            id: panel
            objectName: "floatingSidebarPanel"
            // Out of sight with its shadow when closed.
            x: floating.open ? 0 : -width - 30
            width: floating.panelWidth
            height: parent.height
            Behavior on x { SpringAnimation { spring: floating.spring.spring; damping: floating.spring.damping; epsilon: 0.25 } }
            Item {
                x: 6
                width: parent.width
                height: parent.height
                SoftShadow { blur: 24; cornerRadius: 13; strength: 0.22 }
            }
            Sidebar {
                anchors.fill: parent
                sidebar: window.shell.floatingSidebarModel
                pal: window.pal
                trailingRadius: 13
                WorkspaceMenu {
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    y: 11
                    workspaces: window.shell.workspaces
                    pal: window.pal
                }
            }
        }
    }

    // The store's current toast, 26 above the bottom edge and centred. A new toast is a new view:
    // the shown one slides down and fades out while the new one comes up from the bottom edge.
    Item {
        id: toastLayer
        objectName: "toastLayer"
        anchors.fill: parent
        property Item current: null

        function follow() {
            if (current)
                current.leave()
            current = window.shell.toastID === "" ? null : toastView.createObject(toastLayer, {
                toastID: window.shell.toastID,
                message: window.shell.toastMessage,
                icon: window.shell.toastIcon,
                actionTitle: window.shell.toastActionTitle
            })
        }
        Connections {
            target: window.shell
            function onToastChanged() { toastLayer.follow() }
        }
        Component.onCompleted: follow()
    }
    Component {
        id: toastView
        ToastView {
            id: view
            objectName: "toast"
            property string toastID
            property bool entered: false
            property bool leaving: false
            readonly property bool onScreen: entered && !leaving
            pal: window.pal
            maxWidth: window.width - 32
            x: (window.width - width) / 2
            y: onScreen ? window.height - 26 - height : window.height
            opacity: onScreen ? 1 : 0
            action: () => window.shell.runToastAction(toastID)
            dismiss: () => window.shell.dismissToast(toastID)
            Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
            Behavior on opacity {
                SequentialAnimation {
                    NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
                    ScriptAction { script: if (view.leaving) view.destroy() }
                }
            }
            Component.onCompleted: entered = true
            function leave() { leaving = true }
        }
    }

    // The panels over the window, each above the ones before it and all above the toast; several
    // can be open at once, and a click on a panel's catcher closes that panel only.
    Item {
        objectName: "overlays"
        anchors.fill: parent

        PanelOverlay {
            open: window.shell.paletteOpen
            frame: window.shell.paletteOverlay
            pal: window.pal
            cardName: "paletteOverlay"
            closedScale: 0.98
            origin: Item.Top
            cornerRadius: 18
            shadowBlur: 40; shadowOffset: 18; shadowStrength: 0.22
            onClose: window.shell.closeOverlay(MainWindowModel.PaletteOverlay)
            content: Component {
                PaletteView { palette: window.shell.commandPalette; pal: window.pal }
            }
        }
        PanelOverlay {
            open: window.shell.assistantOpen
            frame: window.shell.assistantOverlay
            pal: window.pal
            cardName: "assistantOverlay"
            closedScale: 0.97
            panelReady: window.shell.assistant !== null
            panel: Component {
                AssistantPanel {
                    panel: window.shell.assistant
                    pal: window.pal
                    maxHeight: window.shell.assistantOverlay.height
                }
            }
            onClose: window.shell.closeOverlay(MainWindowModel.AssistantOverlay)
        }
        PanelOverlay {
            open: window.shell.activityOpen
            frame: window.shell.activityOverlay
            pal: window.pal
            cardName: "activityOverlay"
            slides: true
            cornerRadius: 16
            edgeWidth: 0.5
            edgeColor: window.pal.outline
            shadowBlur: 24; shadowOffset: 10; shadowStrength: 0.16
            onClose: window.shell.closeOverlay(MainWindowModel.ActivityOverlay)
            content: Component {
                ActivityPanel { activity: window.shell.activity; pal: window.pal }
            }
        }
        // The first-run tour over everything; it takes every click and the keyboard while shown, and
        // Tab comes round inside it.
        FocusTrap {
            objectName: "tourOverlay"
            anchors.fill: parent
            active: window.shell.tourOpen
            focus: window.shell.tourOpen
            enabled: window.shell.tourOpen
            visible: opacity > 0
            opacity: window.shell.tourOpen ? 1 : 0
            scale: window.shell.tourOpen ? 1 : 1.03
            Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
            Behavior on scale { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
            Loader {
                anchors.fill: parent
                active: parent.visible && window.shell.tour !== null
                focus: window.shell.tourOpen
                sourceComponent: TourView {
                    tour: window.shell.tour
                    dark: window.shell.dark
                    still: window.shell.reduceMotion
                }
            }
        }
    }

    // The add-account sheet, modal over the window while the store asks for it.
    Loader {
        objectName: "addAccountLayer"
        anchors.fill: parent
        active: window.shell.addAccountOpen
        sourceComponent: Popup {
            id: sheet
            parent: Overlay.overlay
            visible: true
            modal: true
            // The sheet takes the keyboard while it is open; its first control holds the focus.
            focus: true
            closePolicy: Popup.CloseOnEscape
            padding: 0
            x: (window.width - width) / 2
            y: Math.max(0, (window.height - height) / 2)
            background: null
            Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, window.shell.dark ? 0.45 : 0.25) }
            onClosed: if (window.shell.addAccountOpen) window.shell.addAccount.dismiss()
            contentItem: AddAccountSheet {
                controller: window.shell.addAccount
                pal: window.pal
            }
        }
    }

    // The prompts of the "Label…" and "Save as EML…" commands.
    LabelPromptAlert {
        prompt: window.shell.labelPrompt
        pal: window.pal
    }
    MessageExportDialog {
        exporter: window.shell.messageExport
    }

    WindowButtons {
        id: windowButtons
        target: window
        // The application keeps running.
        onCloseClicked: window.hide()
    }
    // A frameless window has no menu bar: its menus open as one tree from a button in the title
    // strip beside the window's own buttons, where the docked sidebar leaves it room, and from F10
    // in every layout.
    ToolIconButton {
        id: menuButton
        objectName: "menuButton"
        visible: window.shell.sidebar.width > 0
        x: 76; y: 7
        z: 2
        pal: window.pal
        icon: "menu-01"
        help: "Menu"
        onClicked: window.shell.openMenu(menuButton)
    }
    // Shift+F10 and the Menu key open the focused message's menu at its row.
    Shortcut {
        sequences: ["Shift+F10", "Menu"]
        enabled: window.shell.list.width > 0 && !window.shell.addAccountOpen && !window.shell.tourOpen
        onActivated: listPane.openFocusedRowMenu()
    }
    Shortcut {
        sequence: "Escape"
        enabled: window.shell.hasEscapeTarget
        onActivated: window.shell.closeTopmost()
    }
    Shortcut {
        sequence: "F10"
        onActivated: window.shell.openMenu(menuButton.visible ? menuButton : windowButtons)
    }

    WindowEdges {
        anchors.fill: parent
        target: window
    }
}
