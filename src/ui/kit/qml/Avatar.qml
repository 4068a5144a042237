import QtQuick
import Wren.Kit

// A person's initials on a colour that is always the same for the same address, in the full
// gradient look or the soft tinted look, with an optional unread dot over the upper left edge.
// The address's sender picture covers the initials once there is one.
Item {
    id: root
    property var pal: Kit.light
    property string name
    property string email
    property real size: 24
    property bool unreadDot: false
    property bool soft: false

    readonly property var tones: Kit.toneColors(name, email)
    readonly property string photoKey: SenderPictures.key(email)
    // Bumped when this address's picture changes, which reloads only this address's avatars.
    property int photoTick: 0
    // Asks again when pictures are switched on or the address changes.
    readonly property string requestKey: SenderPictures.enabled ? photoKey : ""
    onRequestKeyChanged: SenderPictures.request(requestKey)
    Component.onCompleted: SenderPictures.request(requestKey)
    Connections {
        target: SenderPictures
        function onPictureChanged(key) {
            if (key === "" || key === root.photoKey)
                root.photoTick++
        }
    }
    readonly property color upper: tones[0]
    readonly property color lower: tones[1]
    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        visible: !root.soft
        gradient: Gradient {
            GradientStop { position: 0; color: root.upper }
            GradientStop { position: 1; color: root.lower }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        visible: root.soft
        color: Qt.rgba(root.lower.r, root.lower.g, root.lower.b, root.pal.isDark ? 0.24 : 0.12)
        border.width: 1.5
        border.color: Qt.rgba(root.upper.r, root.upper.g, root.upper.b, 0.9)
    }
    Text {
        anchors.centerIn: parent
        text: Kit.initials(root.name, root.email)
        textFormat: Text.PlainText
        font.pixelSize: Math.round(Kit.initialsSize(root.size, root.soft))
        font.weight: Font.DemiBold
        color: !root.soft ? "white" : (root.pal.isDark ? root.upper : root.lower)
    }
    Image {
        objectName: "avatarPhoto"
        anchors.fill: parent
        visible: status === Image.Ready
        cache: false
        sourceSize: Qt.size(Math.ceil(root.size * Screen.devicePixelRatio), Math.ceil(root.size * Screen.devicePixelRatio))
        source: root.requestKey === "" || !(root.photoTick >= 0 && SenderPictures.has(root.photoKey)) ? ""
              : "image://senderphoto/" + encodeURIComponent(root.photoKey) + "?" + root.photoTick
    }
    Rectangle {
        visible: root.unreadDot
        x: -2 - 1.5; y: -2 - 1.5
        width: 12; height: 12
        radius: 6
        color: root.pal.card
        Rectangle {
            anchors.centerIn: parent
            width: 9; height: 9
            radius: 4.5
            color: Kit.unreadBlue
        }
    }
}
