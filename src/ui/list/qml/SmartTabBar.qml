import QtQuick
import Wren.Kit

// The smart-inbox tabs above the rows. The widest variant that fits is shown: with icons, without,
// with "Promos", with narrower tabs, and last a row that scrolls sideways. Rows dragged onto a category
// tab are filed under it.
Item {
    id: root
    property var pal: Kit.light
    property var tabs
    readonly property var candidates: [
        { icons: true, narrow: false, pad: 8 },
        { icons: false, narrow: false, pad: 8 },
        { icons: false, narrow: true, pad: 8 },
        { icons: false, narrow: true, pad: 5 }
    ]
    // The first candidate whose natural width fits the bar; 4 is the scrolling row.
    readonly property int variant: {
        const room = width - 6
        for (let i = 0; i < measures.count; ++i) {
            const measure = measures.itemAt(i)
            if (measure && measure.implicitWidth <= room)
                return i
        }
        return 4
    }
    readonly property var shown: candidates[Math.min(variant, 3)]
    // Read once per change; the buttons stay the same items across changes (a new list given to a
    // Repeater would make them anew, losing the pointer's hover and the badges' rolling digits).
    readonly property var list: tabs ? tabs.tabs : []

    implicitHeight: 28 + 6

    // Natural widths of the candidates, never drawn.
    Repeater {
        id: measures
        model: root.candidates
        delegate: Row {
            required property var modelData
            visible: false
            spacing: 2
            Repeater {
                model: root.list.length
                delegate: SmartTabButton {
                    required property int index
                    tab: root.list[index]
                    icons: parent.modelData.icons
                    narrow: parent.modelData.narrow
                    pad: parent.modelData.pad
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: root.pal.isDark ? Qt.rgba(1, 1, 1, 0.045) : root.pal.pill
        border.width: 1
        border.color: root.pal.isDark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04)
    }
    Flickable {
        id: strip
        x: 3; y: 3
        width: parent.width - 6
        height: 28
        clip: root.variant === 4
        interactive: root.variant === 4
        contentWidth: tabRow.width
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.HorizontalFlick

        // The highlight behind the tab that is on; it moves from tab to tab.
        Rectangle {
            id: highlight
            objectName: "tabHighlight"
            readonly property Item target: tabRepeater.count > 0 ? tabRepeater.itemAt(root.onIndex) : null
            // Glides only from one tab to another: not while the bar first lays itself out (the store
            // may hand the tabs over after the bar was made), nor when the tabs change width.
            property bool placed: false
            property bool glides: false
            onTargetChanged: if (target !== null && !placed) Qt.callLater(() => { highlight.placed = true })
            Timer { id: glide; interval: Kit.springMs(0.28, 0.85); onTriggered: highlight.glides = false }
            visible: target !== null
            x: target ? target.x : 0
            width: target ? target.width : 0
            height: 28
            radius: 7.5
            color: root.pal.isDark ? Qt.rgba(1, 1, 1, 0.1) : root.pal.card
            border.width: 0.5
            border.color: root.pal.isDark ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(0, 0, 0, 0.05)
            Behavior on x { enabled: highlight.glides; SpringAnimation { spring: Kit.spring(0.28, 0.85).spring; damping: Kit.spring(0.28, 0.85).damping; epsilon: 0.25 } }
            Behavior on width { enabled: highlight.glides; SpringAnimation { spring: Kit.spring(0.28, 0.85).spring; damping: Kit.spring(0.28, 0.85).damping; epsilon: 0.25 } }
            Rectangle {
                z: -1
                x: 0; y: 1
                width: parent.width; height: parent.height
                radius: parent.radius
                color: Qt.rgba(0, 0, 0, root.pal.isDark ? 0.35 : 0.1)
            }
        }
        Row {
            id: tabRow
            spacing: 2
            // Stretched tabs share the spare width, except in the scrolling row.
            readonly property real spare: root.variant === 4 ? 0
                : Math.max(0, (strip.width - (measures.count > root.variant ? measures.itemAt(root.variant).implicitWidth : 0)) / Math.max(1, tabRepeater.count))
            Repeater {
                id: tabRepeater
                model: root.list.length
                delegate: SmartTabButton {
                    id: button
                    required property int index
                    objectName: "tab:" + tab.title
                    pal: root.pal
                    tab: root.list[index]
                    icons: root.shown.icons
                    narrow: root.shown.narrow
                    pad: root.shown.pad
                    width: implicitWidth + tabRow.spare
                    height: 28
                    onClicked: root.tabs.click(index)
                    DropArea {
                        anchors.fill: parent
                        enabled: button.tab.drops
                        onEntered: drag => { drag.accepted = drag.hasText }
                        onDropped: drop => {
                            root.tabs.drop(button.index, [drop.text])
                            drop.accept()
                        }
                    }
                }
            }
        }
    }
    onOnIndexChanged: {
        if (!highlight.placed)
            return
        highlight.glides = true
        glide.restart()
    }
    readonly property int onIndex: {
        for (let i = 0; i < list.length; ++i) {
            if (list[i].on)
                return i
        }
        return 0
    }
}
