import QtQuick
import Wren.Kit

// The warning row under an account whose sign-in must be renewed.
Item {
    id: root
    property var pal
    property string tooltip
    // The browser sign-in is running.
    property bool working: false
    signal clicked()

    readonly property color warning: Qt.rgba(217 / 255, 119 / 255, 6 / 255, 1)
    readonly property bool hover: area.containsMouse

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.pal.frameSelection
        opacity: root.hover ? 0.5 : 0
    }
    Row {
        x: 36.5
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 14
            Icon {
                anchors.fill: parent
                visible: !root.working
                size: 14
                weight: 1
                name: "alert-02"
                color: root.warning
            }
            Icon {
                anchors.fill: parent
                visible: root.working
                size: 14
                weight: 1
                name: "loading-03"
                color: root.warning
                RotationAnimator on rotation {
                    running: root.working
                    from: 0; to: 360
                    duration: 900
                    loops: Animation.Infinite
                }
            }
        }
        Text {
            objectName: "signInText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.working ? "Waiting for the browser…" : "Sign in again"
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: root.warning
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
    OptionalHelp { text: root.tooltip; pal: root.pal }
}
