import QtQuick
import Wren.Kit
import Wren.Tour

// The eighth page: what a new-mail notification looks like. The buttons below decide.
SetupPage {
    id: root

    objectName: "notificationsPage"
    symbol: "bell.badge"
    title: "Know when mail arrives"
    text: "Wrenfield can tell you about new mail, even with its window closed. You can set quiet hours or VIPs only later."

    Item {
        id: banner
        objectName: "sampleBanner"
        width: Math.min(Math.max(root.width - 80, 320), 340)
        height: content.implicitHeight + 24
        opacity: 0
        property real drop: root.still ? 0 : -10
        transform: Translate { y: banner.drop }
        Accessible.role: Accessible.StaticText
        Accessible.name: "Iris Dunn, now, Lunch on Friday?"
        SequentialAnimation {
            running: true
            PauseAnimation { duration: 350 }
            ParallelAnimation {
                NumberAnimation { target: banner; property: "opacity"; to: 1; duration: Kit.springMs(0.55, 0.8); easing: Kit.springEasing(0.55, 0.8) }
                NumberAnimation { target: banner; property: "drop"; to: 0; duration: Kit.springMs(0.55, 0.8); easing: Kit.springEasing(0.55, 0.8) }
            }
        }
        SetupCardFace { anchors.fill: parent; radius: 16; dark: root.dark }
        Row {
            id: content
            x: 12; y: 12
            width: parent.width - 24
            spacing: 10
            AppMark { width: 30; height: 30 }
            Column {
                width: parent.width - 40
                spacing: 1
                Item {
                    width: parent.width
                    height: sender.implicitHeight
                    Text {
                        id: sender
                        text: "Iris Dunn"
                        textFormat: Text.PlainText
                        font.pointSize: 12.5 * 0.75
                        font.weight: Font.DemiBold
                        color: root.ink.primary
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.baseline: sender.baseline
                        text: "now"
                        textFormat: Text.PlainText
                        font.pointSize: 11 * 0.75
                        color: root.ink.faint
                    }
                }
                Text {
                    text: "Lunch on Friday?"
                    textFormat: Text.PlainText
                    font.pointSize: 12 * 0.75
                    color: root.ink.primary
                }
                Text {
                    width: parent.width
                    text: "Are you free around 1? There's a new place near the office."
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pointSize: 11.5 * 0.75
                    color: root.ink.secondary
                }
            }
        }
    }
}
