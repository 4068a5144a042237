import QtQuick
import Wren.Kit

// One added account on the accounts page: its picture with the provider's badge, the address and
// the provider, and a check.
Item {
    id: root
    property var account
    property bool dark
    property color accent

    readonly property SetupInk ink: SetupInk { dark: root.dark }

    implicitHeight: 48
    Accessible.role: Accessible.StaticText
    Accessible.name: account.email + ", " + account.providerTitle

    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 11
        Item {
            width: 28; height: 28
            anchors.verticalCenter: parent.verticalCenter
            Avatar { name: root.account.senderName; email: root.account.email; size: 28 }
            Rectangle {
                x: 28 - 13 + 3 - 1.5; y: 28 - 13 + 3 - 1.5
                width: 16; height: 16; radius: 8
                color: root.dark ? Qt.rgba(21 / 255, 21 / 255, 22 / 255, 1) : Qt.rgba(245 / 255, 245 / 255, 247 / 255, 1)
                Rectangle {
                    anchors.centerIn: parent
                    width: 13; height: 13; radius: 6.5
                    color: "white"
                    ProviderLogo { anchors.centerIn: parent; kind: root.account.provider; size: 8; width: 8; height: 8 }
                }
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
                width: root.width - 12 - 28 - 11 - 8 - 18 - 24
                text: root.account.email
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.pointSize: 12.5 * 0.75
                font.weight: Font.DemiBold
                color: root.ink.primary
            }
            Text {
                text: root.account.providerTitle
                textFormat: Text.PlainText
                font.pointSize: 11 * 0.75
                color: root.ink.secondary
            }
        }
    }
    SetupCheck {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        accent: root.accent
    }
}
