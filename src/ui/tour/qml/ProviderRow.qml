import QtQuick
import Wren.Kit

// One provider on the accounts page: its badge, its name and a chevron on a card.
Item {
    id: root
    property string kind
    property string title
    property bool dark
    property bool compact
    signal clicked()

    readonly property bool hover: area.containsMouse
    readonly property SetupInk ink: SetupInk { dark: root.dark }

    objectName: "provider-" + kind
    implicitHeight: compact ? 36 : 42
    activeFocusOnTab: true
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: "Add " + title + " account"
    Accessible.onPressAction: clicked()

    SetupCardFace {
        anchors.fill: parent
        radius: 10
        dark: root.dark
        hover: root.hover
    }
    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Rectangle {
            width: 22; height: 22; radius: 11
            color: root.kind === "imap" ? Qt.rgba(142 / 255, 142 / 255, 147 / 255, 1) : "white"
            border.width: root.kind === "imap" ? 0 : 0.5
            border.color: root.dark ? "transparent" : Qt.rgba(0, 0, 0, 0.08)
            Icon {
                visible: root.kind === "imap"
                anchors.centerIn: parent
                symbol: true; name: "at"; size: 13; weight: 1.6; color: "white"
            }
            ProviderLogo {
                visible: root.kind !== "imap"
                anchors.centerIn: parent
                kind: root.kind; size: 14; width: 14; height: 14
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font.pointSize: 13 * 0.75
            font.weight: Font.Medium
            color: root.ink.primary
        }
    }
    Icon {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        symbol: true; name: "chevron.right"; size: 10.5; weight: 1.6
        color: root.hover ? (root.dark ? Qt.rgba(152 / 255, 152 / 255, 157 / 255, 1) : Qt.rgba(110 / 255, 110 / 255, 115 / 255, 1))
                          : (root.dark ? Qt.rgba(99 / 255, 99 / 255, 102 / 255, 1) : Qt.rgba(174 / 255, 174 / 255, 178 / 255, 1))
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    FocusRing { cornerRadius: 10 }
}
