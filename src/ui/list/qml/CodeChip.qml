import QtQuick
import Wren.Kit

// The sign-in code or link found in a message: a click copies the code (then "Copied" for 1.5 s)
// or opens the link.
Item {
    id: root
    property var pal: Kit.light
    property var card
    property string messageID
    property string code
    property bool hasLink: false
    property bool copied: false
    readonly property color green: "#16a34a"

    implicitWidth: row.implicitWidth + 12
    implicitHeight: 15
    width: implicitWidth
    height: implicitHeight
    Rectangle {
        anchors.fill: parent
        radius: 5
        color: Qt.rgba(root.green.r, root.green.g, root.green.b, 0.13)
    }
    Row {
        id: row
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            width: 10; height: 10; size: 10
            name: root.copied ? "tick-02" : root.code !== "" ? "key-01" : "link-01"
            color: root.green
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.copied ? "Copied" : root.code !== "" ? root.code : "Sign-in link"
            textFormat: Text.PlainText
            font.pointSize: 10.5 * 0.75
            font.weight: Font.DemiBold
            font.family: "Noto Sans" // tabular digits
            color: root.green
        }
        Text {
            visible: !root.copied
            anchors.verticalCenter: parent.verticalCenter
            text: root.code !== "" ? "Copy" : "Open"
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: Font.Medium
            color: root.green
            opacity: 0.7
        }
    }
    // Each copy starts its own wait; the first to end clears the tick.
    Component {
        id: copiedTimer
        Timer {
            interval: 1500
            running: true
            onTriggered: { root.copied = false; destroy() }
        }
    }
    Accessible.role: Accessible.Button
    Accessible.name: code !== "" ? "Copy the code" : "Open the sign-in link"
    Accessible.onPressAction: activate()
    function activate() {
        if (root.code !== "") {
            if (root.card.copyCode(root.messageID)) {
                root.copied = true
                copiedTimer.createObject(root)
            }
        } else if (root.hasLink) {
            root.card.openLink(root.messageID)
        }
    }
    MouseArea {
        objectName: "codeChip"
        anchors.fill: parent
        onClicked: root.activate()
    }
    LazyHelp { text: root.Accessible.name; pal: root.pal }
}
