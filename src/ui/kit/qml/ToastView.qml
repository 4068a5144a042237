import QtQuick
import Wren.Kit

// One toast: an optional icon, the message (two lines at most) and an optional action, on a
// capsule 38 high. It keeps no state and starts no timer; the presenter gives `dismiss`.
Item {
    id: root
    property var pal: Kit.light
    property string message
    property string icon
    property string actionTitle
    property var action: null
    property var dismiss: null
    // The room the presenter offers; the message wraps only when the toast would be wider.
    property real maxWidth: 100000

    implicitHeight: 38
    implicitWidth: row.implicitWidth + 32

    SoftShadow {
        blur: 14; offsetY: 6; cornerRadius: root.height / 2
        strength: 0.18
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.pal.toast
    }
    // The toast covers what lies beneath it: no click on it reaches the window behind.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }
    Row {
        id: row
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Icon {
            visible: root.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 15; height: 15; size: 15
            name: root.icon
            color: root.pal.toastInk
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            readonly property real room: root.maxWidth - 32 - (root.icon !== "" ? 27 : 0)
                                         - (root.actionTitle !== "" ? button.implicitWidth + 12 : 0)
            width: Math.min(implicitWidth, Math.max(0, room))
            text: root.message
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: root.pal.toastInk
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            id: button
            objectName: "toastAction"
            visible: root.actionTitle !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: root.actionTitle
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Kit.toastActionBlue
            // An area rather than a passive tap handler: the press is taken here, so it cannot also press
            // the control under the toast.
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (root.action)
                        root.action()
                    if (root.dismiss)
                        root.dismiss()
                }
            }
        }
    }
}
