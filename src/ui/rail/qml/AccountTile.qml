import QtQuick
import Wren.Kit

// An account's square tile: its letters on a gradient of its tint, a provider badge at the bottom
// trailing corner and a red unread badge at the top trailing one. Lifted, it grows and casts a
// deeper shadow; the badges keep their size.
Item {
    id: root
    property var pal
    property real size: 40
    property int tint: 0
    property string provider: "imap"
    property string initials
    property string badge: ""
    property bool lifted: false

    readonly property color ink: Kit.tintInk(tint)
    width: size
    height: size

    Item {
        id: square
        anchors.fill: parent
        scale: root.lifted ? 1.04 : 1
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        SoftShadow {
            blur: root.lifted ? 6 : 3
            offsetY: root.lifted ? 3 : 1.5
            cornerRadius: root.size * 0.28
            strength: root.lifted ? 0.45 : 0.2
            color: root.ink
        }
        Rectangle {
            anchors.fill: parent
            radius: root.size * 0.28
            gradient: Gradient {
                GradientStop { position: 0; color: Kit.faded(root.ink, 0.78) }
                GradientStop { position: 1; color: root.ink }
            }
        }
        // The gloss over the upper half.
        Rectangle {
            anchors.fill: parent
            radius: root.size * 0.28
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.22) }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0) }
            }
        }
        Text {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 1
            text: root.initials
            textFormat: Text.PlainText
            font.pointSize: letters.font.pointSize
            font.weight: Font.Bold
            color: Qt.rgba(0, 0, 0, 0.18)
        }
        Text {
            id: letters
            anchors.centerIn: parent
            text: root.initials
            textFormat: Text.PlainText
            font.pointSize: root.size * (root.initials.length <= 2 ? 0.36 : 0.28) * 0.75
            font.weight: Font.Bold
            color: "white"
        }
        Rectangle {
            anchors.fill: parent
            radius: root.size * 0.28
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, root.pal.isDark ? 0.12 : 0.25)
        }
    }
    // Ringed in the frame colour so the badge stands out of the tile against the rail.
    Rectangle {
        readonly property real side: root.size * 0.42
        x: root.size - side + root.size * 0.1 - 2
        y: root.size - side + root.size * 0.1 - 2
        width: side + 4; height: side + 4
        radius: root.size * 0.11 + 2
        color: root.pal.frame
        Rectangle {
            anchors.centerIn: parent
            width: parent.side; height: parent.side
            radius: root.size * 0.11
            color: "white"
            Icon {
                anchors.centerIn: parent
                visible: root.provider === "imap"
                width: root.size * 0.3; height: width; size: width
                weight: 1
                name: "mail-01"
                color: root.ink
            }
            ProviderLogo {
                anchors.centerIn: parent
                visible: root.provider !== "imap"
                width: root.size * 0.3; height: width
                size: width
                kind: root.provider
                secondary: root.ink
            }
        }
    }
    Rectangle {
        objectName: "unreadBadge"
        visible: opacity > 0
        opacity: root.badge !== "" ? 1 : 0
        scale: root.badge !== "" ? 1 : 0.00001
        x: root.size - width + root.size * 0.22 + 2
        y: -root.size * 0.16 - 2
        width: pill.width + 4; height: pill.height + 4
        radius: height / 2
        color: root.pal.frame
        Behavior on opacity { NumberAnimation { duration: Kit.springMs(0.25, 0.85); easing: Kit.springEasing(0.25, 0.85) } }
        Behavior on scale { NumberAnimation { duration: Kit.springMs(0.25, 0.85); easing: Kit.springEasing(0.25, 0.85) } }
        Rectangle {
            id: pill
            anchors.centerIn: parent
            width: Math.max(root.size * 0.42, count.implicitWidth + root.size * 0.24)
            height: Math.max(root.size * 0.4, count.implicitHeight)
            radius: height / 2
            color: Qt.rgba(229 / 255, 72 / 255, 77 / 255, 1)
            Text {
                id: count
                anchors.centerIn: parent
                text: root.badge
                textFormat: Text.PlainText
                font.pointSize: Math.max(root.size * 0.25, 9) * 0.75
                font.weight: Font.Bold
                font.family: "Noto Sans"
                color: "white"
            }
        }
    }
}
