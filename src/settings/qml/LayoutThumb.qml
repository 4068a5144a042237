import QtQuick

// A miniature of the main window in one layout, drawn from rectangles, capsules and circles; every
// length is a fraction of its width W or height H, so it scales with the choice's width.
Rectangle {
    id: root
    property string layout: "columns"
    property bool dark: false
    property bool active: false
    property color accent: Qt.rgba(0, 122 / 255, 1, 1)

    readonly property real u: 0.03 * width
    readonly property color panel: dark ? Qt.rgba(51 / 255, 51 / 255, 54 / 255, 1) : "white"
    readonly property color line: dark ? Qt.rgba(1, 1, 1, 0.2) : Qt.rgba(0, 0, 0, 0.11)
    readonly property bool focusLayout: layout === "focus"
    readonly property bool compact: layout === "compact"

    function faded(colour, factor) {
        return Qt.rgba(colour.r, colour.g, colour.b, Math.min(1, colour.a * factor))
    }

    color: dark ? Qt.rgba(35 / 255, 35 / 255, 38 / 255, 1) : Qt.rgba(236 / 255, 236 / 255, 239 / 255, 1)

    component Capsule: Rectangle { radius: height / 2 }
    component Dot: Rectangle { radius: width / 2; height: width }

    Item {
        id: inner
        x: root.u; y: root.u
        width: root.width - 2 * root.u
        height: root.height - 2 * root.u

        // The sidebar: the window dots, then the mailboxes (icons only in the focus layout).
        Column {
            id: sidebar
            y: 1.2 * root.u
            width: (root.focusLayout ? 0.05 : 0.17) * root.width
            spacing: 0.045 * root.height
            Row {
                spacing: 0.012 * root.width
                Repeater {
                    model: [Qt.rgba(1, 95 / 255, 87 / 255, 1), Qt.rgba(254 / 255, 188 / 255, 46 / 255, 1),
                        Qt.rgba(40 / 255, 200 / 255, 64 / 255, 1)]
                    Dot {
                        required property color modelData
                        width: (0.08 * root.width - 2 * 0.012 * root.width) / 3
                        color: modelData
                    }
                }
            }
            Repeater {
                model: root.focusLayout ? 5 : 0
                Rectangle {
                    required property int index
                    width: 0.04 * root.width; height: width
                    radius: 2
                    color: index === 0 ? root.faded(root.accent, 0.8) : root.line
                }
            }
            Capsule {
                visible: !root.focusLayout
                width: 0.15 * root.width; height: 0.05 * root.height
                color: root.accent
            }
            Repeater {
                model: root.focusLayout ? 0 : 5
                Capsule {
                    required property int index
                    width: (index === 0 ? 0.15 : 0.11) * root.width
                    height: 0.035 * root.height
                    color: index === 0 ? root.faded(root.accent, 0.35) : root.line
                }
            }
        }

        // The wide layout's one panel: a line a message across the window.
        Rectangle {
            visible: root.layout === "wide"
            x: sidebar.width + root.u
            width: inner.width - x
            height: inner.height
            radius: 4
            color: root.panel
            clip: true
            Column {
                x: 1.6 * root.u; y: 1.6 * root.u
                width: parent.width - 3.2 * root.u
                spacing: 0.055 * root.height
                Repeater {
                    model: 8
                    Row {
                        id: wideRow
                        required property int index
                        readonly property real lineHeight: 0.03 * root.height
                        width: parent.width
                        spacing: 0.015 * root.width
                        Dot {
                            width: Math.min(0.022 * root.width, wideRow.lineHeight)
                            color: wideRow.index < 2 ? root.accent : root.line
                        }
                        Capsule { width: 0.12 * root.width; height: wideRow.lineHeight; color: root.line }
                        Capsule {
                            width: wideRow.width - 0.17 * root.width - Math.min(0.022 * root.width, wideRow.lineHeight)
                                   - 3 * wideRow.spacing
                            height: wideRow.lineHeight
                            color: root.faded(root.line, 0.6)
                        }
                        Capsule { width: 0.05 * root.width; height: wideRow.lineHeight; color: root.line }
                    }
                }
            }
        }

        // The list panel beside the reader.
        Rectangle {
            id: list
            visible: root.layout !== "wide"
            x: sidebar.width + root.u
            width: (root.focusLayout ? 0.32 : 0.33) * root.width
            height: inner.height
            radius: 4
            color: root.panel
            clip: true
            Column {
                x: 1.4 * root.u; y: 1.4 * root.u
                spacing: (root.compact ? 0.045 : 0.075) * root.height
                Repeater {
                    model: root.compact ? 7 : 4
                    Row {
                        id: listRow
                        required property int index
                        spacing: 0.015 * root.width
                        Dot {
                            width: Math.min((root.compact ? 0.025 : 0.035) * root.width, lines.height)
                            color: listRow.index === 0 ? root.accent : root.line
                        }
                        Column {
                            id: lines
                            spacing: 0.02 * root.height
                            Capsule { width: 0.13 * root.width; height: 0.028 * root.height; color: root.line }
                            Capsule { width: 0.2 * root.width; height: 0.025 * root.height; color: root.faded(root.line, 0.6) }
                            Capsule {
                                visible: !root.compact
                                width: 0.17 * root.width; height: 0.025 * root.height
                                color: root.faded(root.line, 0.4)
                            }
                        }
                    }
                }
            }
        }

        // The reader: a subject, a picture, three lines and a button at the foot.
        Rectangle {
            visible: root.layout !== "wide"
            x: list.x + list.width + root.u
            width: inner.width - x
            height: inner.height
            radius: 4
            color: root.panel
            clip: true
            Column {
                x: 1.8 * root.u; y: 1.8 * root.u
                width: parent.width - 3.6 * root.u
                spacing: 0.04 * root.height
                Capsule { width: 0.2 * root.width; height: 0.04 * root.height; color: root.faded(root.line, 1.4) }
                Item {
                    width: parent.width
                    height: 0.26 * root.height
                    Rectangle {
                        y: 0.02 * root.height
                        width: parent.width; height: 0.22 * root.height
                        radius: 2
                        color: root.faded(root.accent, 0.25)
                    }
                }
                Repeater {
                    model: 3
                    Capsule { width: parent.width; height: 0.025 * root.height; color: root.faded(root.line, 0.6) }
                }
            }
            Capsule {
                x: 1.8 * root.u
                y: parent.height - 1.8 * root.u - height
                width: 0.08 * root.width; height: 0.06 * root.height
                color: root.accent
            }
        }
    }
}
