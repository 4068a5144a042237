import QtQuick
import Wren.Kit

// An account's disc: the pale ground of its tint, a ring in the tint's ink and the provider's mark,
// with the unread badge over the top trailing corner.
Item {
    id: root
    property var pal
    property int tint: 0
    property string provider: "imap"
    property real size: 26
    property string badge: ""
    property string label: ""

    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Kit.tintGround(root.tint, root.pal.isDark)
        border.width: Math.max(root.size * 0.07, 1.5)
        border.color: Kit.tintInk(root.tint)
    }
    ProviderLogo {
        anchors.centerIn: parent
        width: root.size / 2; height: root.size / 2
        size: root.size / 2
        kind: root.provider
        secondary: Kit.tintInk(root.tint)
    }
    // The badge is ringed in the frame colour, so a gap shows between badge and disc.
    Rectangle {
        visible: root.badge !== ""
        x: root.size - width / 2 + 8 - 1.5
        y: -height / 2 - 6 + 1.5
        width: badgeBody.width + 3; height: badgeBody.height + 3
        radius: height / 2
        color: root.pal.frame
        Rectangle {
            id: badgeBody
            anchors.centerIn: parent
            width: Math.max(15, badgeText.implicitWidth + 8)
            height: 15
            radius: height / 2
            color: Kit.tintInk(root.tint)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: root.badge
                textFormat: Text.PlainText
                font.pixelSize: 9
                font.weight: Font.Bold
                color: "white"
            }
        }
    }
}
