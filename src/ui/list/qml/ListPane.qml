import QtQuick
import QtQuick.Controls
import Wren.Kit

// The message-list pane: header, smart tabs, VIP strip, the rows by day (or the scheduled list, or
// why it is empty) and, in edit mode, the edit bar. The rows come from the pane's diffed model, so a
// sync pass keeps the scroll position and the focus.
Item {
    id: root
    property var pal: Kit.light
    property var card
    property var tabs
    property var vips
    property var scheduled
    // The header block's height, for the window-drag area the window lays behind it.
    readonly property real headerHeight: header.height + 14 + 10

    // A row's context menu: the message it was asked on and where, in the pane's coordinates. The menu
    // acts on card.menuTargets(messageID).
    signal contextMenuRequested(string messageID, real x, real y)

    objectName: "listPane"

    // The context-menu keys: the menu of the focused message, opened at its row (at the list's top
    // while the row is out of view). False without a focused message.
    function openFocusedRowMenu() {
        const id = root.card.focusedID
        if (id === "" || !rows.visible)
            return false
        let at = rows.mapToItem(root, 24, 0)
        const shown = rows.contentItem.children
        for (let i = 0; i < shown.length; ++i) {
            const row = shown[i]
            if (row.messageID === id && row.y + row.height > rows.contentY && row.y < rows.contentY + rows.height) {
                at = row.mapToItem(root, 24, row.height / 2)
                break
            }
        }
        root.contextMenuRequested(id, at.x, at.y)
        return true
    }

    CardBackground {
        anchors.fill: parent
        pal: root.pal
    }

    Column {
        id: stack
        anchors.fill: parent
        anchors.topMargin: 14

        ListHeader {
            id: header
            x: 14
            width: parent.width - 28
            pal: root.pal
            card: root.card
        }
        Item { width: 1; height: 10 }
        Item {
            visible: root.card.showSmartTabs
            width: parent.width
            height: tabBar.height + 8
            SmartTabBar {
                id: tabBar
                objectName: "smartTabs"
                x: 14
                width: parent.width - 28
                pal: root.pal
                tabs: root.tabs
            }
        }
        Hairline {
            x: 14
            width: parent.width - 28
            pal: root.pal
        }
        VIPStripView {
            visible: root.card.showVIPStrip
            width: parent.width
            pal: root.pal
            strip: root.vips
        }
        Item {
            id: content
            width: parent.width
            height: stack.height - y - editSlot.height

            ScheduledListView {
                anchors.fill: parent
                visible: root.card.content === "scheduled"
                pal: root.pal
                scheduled: root.scheduled
            }
            EmptyList {
                anchors.fill: parent
                visible: root.card.content === "empty"
                pal: root.pal
                info: root.card.emptyState
            }
            ListView {
                id: rows
                objectName: "rows"
                anchors.fill: parent
                visible: root.card.content === "rows"
                clip: true
                model: root.card.rows
                // Rows are dragged out of the list; the wheel and the scroll bar move it.
                interactive: false
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: root.card.title
                footer: Item { width: 1; height: 12 }
                section.property: "section"
                section.labelPositioning: ViewSection.InlineLabels | ViewSection.CurrentLabelAtStart
                section.delegate: DayHeader {
                    required property string section
                    width: ListView.view.width
                    pal: root.pal
                    title: section
                }
                ScrollBar.vertical: ScrollBar { id: scrollBar; policy: ScrollBar.AsNeeded }

                // The list counts as scrolling while the wheel, the scroll bar or an animation moves it.
                readonly property bool scrollingNow: moving || scrollBar.pressed || wheelSettle.running || follow.running
                onScrollingNowChanged: root.card.scrolling = scrollingNow

                Timer { id: wheelSettle; interval: 150 }
                WheelHandler {
                    onWheel: event => {
                        const step = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 48
                        const top = rows.originY
                        const bottom = Math.max(top, rows.originY + rows.contentHeight - rows.height)
                        rows.contentY = Math.min(bottom, Math.max(top, rows.contentY - step))
                        wheelSettle.restart()
                    }
                }

                // The keyboard focus follows the pane's flag both ways.
                onActiveFocusChanged: root.card.listFocused = activeFocus
                Connections {
                    target: root.card
                    function onPaneChanged() {
                        if (root.card.listFocused && !rows.activeFocus)
                            rows.forceActiveFocus()
                    }
                    function onScrollTo(index, animated) { rows.reveal(index, animated) }
                }
                Keys.onPressed: event => { event.accepted = root.card.key(event.key, event.text, event.modifiers) }

                NumberAnimation {
                    id: follow
                    target: rows
                    property: "contentY"
                    duration: Kit.springMs(0.15, 0.85)
                    easing: Kit.springEasing(0.15, 0.85)
                }
                // Scrolls the least that shows the row, at once or with the focus spring.
                function reveal(index, animated) {
                    const from = contentY
                    positionViewAtIndex(index, ListView.Contain)
                    const to = contentY
                    if (!animated || from === to)
                        return
                    contentY = from
                    follow.stop()
                    follow.from = from
                    follow.to = to
                    follow.start()
                }

                delegate: MessageRow {
                    id: row
                    width: ListView.view.width
                    card: root.card
                    pal: root.pal
                    editMode: root.card.editMode
                    wide: root.card.wide
                    compact: root.card.compact
                    s: root.card.textScale
                    scrolling: root.card.scrolling
                    onClicked: modifiers => root.card.click(messageID, modifiers)
                    onContextMenuRequested: (x, y) => {
                        const at = row.mapToItem(root, x, y)
                        root.contextMenuRequested(messageID, at.x, at.y)
                    }
                    onDragStarted: root.startDrag(row)
                    // The last row asks for older mail each time it comes into view.
                    Component.onCompleted: root.card.rowShown(index)
                }
            }
        }
        // The edit bar rises from the card's bottom edge with the edit switch's spring, and sinks back.
        Item {
            id: editSlot
            property real shown: root.card.editMode ? 1 : 0
            Behavior on shown { NumberAnimation { duration: Kit.springMs(0.2, 0.85); easing: Kit.springEasing(0.2, 0.85) } }
            visible: shown > 0
            width: parent.width
            height: editBar.height * Math.max(0, shown)
            clip: true
            EditBar {
                id: editBar
                y: editSlot.height - height
                width: parent.width
                opacity: Math.min(1, editSlot.shown)
                pal: root.pal
                card: root.card
            }
        }
    }

    CardCorners {
        anchors.fill: parent
        pal: root.pal
    }

    // The drag picture, drawn once per drag and handed to the drag as an image.
    DragPreview {
        id: preview
        visible: false
    }
    Item {
        id: dragSource
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.MoveAction | Qt.CopyAction
    }
    function startDrag(row) {
        preview.count = root.card.dragCount(row.messageID)
        preview.subject = row.subject
        dragSource.Drag.mimeData = { "text/plain": root.card.dragPayload(row.messageID) }
        preview.visible = true
        preview.grabToImage(result => {
            preview.visible = false
            dragSource.Drag.imageSource = result.url
            dragSource.Drag.active = true
        })
    }
}
