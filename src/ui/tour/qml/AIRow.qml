import QtQuick
import Wren.Kit

// One row of the AI page: the provider's mark (or the key tile), its name and a line under it, and
// at the end "Using", a "Use" button or "Not available", and where given a button of its own.
Item {
    id: root
    property string provider
    property bool keyTile: false
    property string title
    property string detail
    // "using", "use", "unavailable", or empty.
    property string trailing
    property bool dark
    property color accent
    // The title of a button after the trailing part; none when empty.
    property string action
    readonly property alias actionButton: actionButton
    signal use()
    signal act()

    readonly property SetupInk ink: SetupInk { dark: root.dark }

    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 11
        Item {
            width: 22; height: 22
            anchors.verticalCenter: parent.verticalCenter
            AIProviderMark {
                visible: !root.keyTile
                anchors.fill: parent
                scale: 1.15
                provider: root.provider
                dark: root.dark
            }
            Rectangle {
                visible: root.keyTile
                anchors.fill: parent
                radius: 5
                color: Qt.rgba(142 / 255, 142 / 255, 147 / 255, 1)
                Icon { anchors.centerIn: parent; symbol: true; name: "key.fill"; size: 12; weight: 1.6; color: "white" }
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
                text: root.title
                textFormat: Text.PlainText
                font.pointSize: 12.5 * 0.75
                font.weight: Font.DemiBold
                color: root.ink.primary
            }
            Text {
                width: Math.max(0, root.width - 12 - 22 - 11 - trailingRow.width - 20 - 12)
                text: root.detail
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: 11 * 0.75
                color: root.ink.secondary
            }
        }
    }
    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Rectangle {
            objectName: "usingTag"
            visible: root.trailing === "using"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(52, usingText.implicitWidth + 24)
            height: 24
            radius: 12
            color: root.accent
            Text {
                id: usingText
                anchors.centerIn: parent
                text: "Using"
                textFormat: Text.PlainText
                font.pointSize: 12 * 0.75
                font.weight: Font.DemiBold
                color: "white"
            }
        }
        SetupButton {
            objectName: "useButton"
            visible: root.trailing === "use"
            anchors.verticalCenter: parent.verticalCenter
            look: "small"
            text: "Use"
            dark: root.dark
            accessibleName: "Use " + root.title
            onClicked: root.use()
        }
        Text {
            visible: root.trailing === "unavailable"
            anchors.verticalCenter: parent.verticalCenter
            text: "Not available"
            textFormat: Text.PlainText
            font.pointSize: 11 * 0.75
            color: root.ink.faint
        }
        SetupButton {
            id: actionButton
            objectName: root.objectName + "Button"
            visible: root.action !== ""
            anchors.verticalCenter: parent.verticalCenter
            look: "small"
            text: root.action
            dark: root.dark
            onClicked: root.act()
        }
    }
}
