import QtQuick

// A proportional drawing of the main window in one layout: 0 columns, 1 wide list, 2 compact,
// 3 focus.
Item {
    id: root
    property int layout: 0
    property bool dark
    property color accent

    readonly property real w: width
    readonly property real h: height
    readonly property bool focusLayout: layout === 3
    readonly property color line: dark ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.10)
    readonly property color panel: dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.04)
    readonly property color faded: Qt.rgba(line.r, line.g, line.b, line.a * 0.6)

    Row {
        x: 0.06 * root.w
        y: 0.06 * root.w
        width: root.w - 0.12 * root.w
        height: root.h - 0.12 * root.w
        spacing: 0.04 * root.w
        // Sidebar: dots, and bars except in focus.
        Column {
            id: sidebar
            topPadding: 0.04 * root.h
            width: root.focusLayout ? 0.04 * root.w : 0.16 * root.w
            spacing: 0.08 * root.h
            Repeater {
                model: 4
                Row {
                    required property int index
                    spacing: 0.02 * root.w
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 0.035 * root.w; height: width; radius: width / 2
                        color: index === 0 ? root.accent : root.line
                    }
                    Rectangle {
                        visible: !root.focusLayout
                        anchors.verticalCenter: parent.verticalCenter
                        width: index === 0 ? 0.11 * root.w : 0.08 * root.w
                        height: 0.035 * root.h; radius: height / 2
                        color: index === 0 ? Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.8) : root.line
                    }
                }
            }
        }
        // The list panel (across the rest in the wide list).
        Rectangle {
            readonly property bool wide: root.layout === 1
            readonly property bool dense: root.layout === 2
            width: wide ? parent.width - sidebar.width - parent.spacing : root.focusLayout ? 0.3 * root.w : 0.32 * root.w
            height: parent.height
            radius: 4
            color: root.panel
            Column {
                x: 5; y: 6
                width: parent.width - 10
                spacing: parent.wide ? 0.07 * root.h : parent.dense ? 0.05 * root.h : 0.09 * root.h
                Repeater {
                    model: parent.parent.wide || parent.parent.dense ? 6 : 4
                    Row {
                        required property int index
                        readonly property bool wide: root.layout === 1
                        spacing: 0.015 * root.w
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: (parent.wide ? 0.022 : 0.025) * root.w; height: width; radius: width / 2
                            color: index === 0 ? root.accent : root.line
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.wide ? 0.12 * root.w : root.layout === 2 ? 0.14 * root.w : 0.16 * root.w
                            height: 0.03 * root.h; radius: height / 2
                            color: root.line
                        }
                        Rectangle {
                            visible: parent.wide
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(0, parent.parent.width - 0.022 * root.w - 0.12 * root.w - 2 * 0.015 * root.w)
                            height: 0.03 * root.h; radius: height / 2
                            color: root.faded
                        }
                    }
                }
            }
        }
        // The reader panel, except in the wide list.
        Rectangle {
            visible: root.layout !== 1
            width: Math.max(0, parent.width - sidebar.width - (root.focusLayout ? 0.3 : 0.32) * root.w - 2 * parent.spacing)
            height: parent.height
            radius: 4
            color: root.panel
            Column {
                x: 5; y: 6
                width: parent.width - 10
                spacing: 0.06 * root.h
                Rectangle { width: 0.16 * root.w; height: 0.04 * root.h; radius: height / 2; color: root.line }
                Repeater {
                    model: 3
                    Rectangle { width: parent.width; height: 0.03 * root.h; radius: height / 2; color: root.faded }
                }
            }
            Rectangle {
                anchors.right: parent.right; anchors.rightMargin: 5
                anchors.bottom: parent.bottom; anchors.bottomMargin: 6
                width: 0.1 * root.w; height: 0.07 * root.h; radius: height / 2
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.85)
            }
        }
    }
}
