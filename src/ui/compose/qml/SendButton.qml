import QtQuick
import Wren.Kit
import Wren.Compose

// Send, and beside it the Send Later drop-down, both in the fixed send blue. Ctrl+Return sends while
// the window is active; nothing reacts while a draft uploads.
Row {
    id: root
    required property ComposerSession session
    property var pal: Kit.light
    readonly property color accent: Qt.rgba(0, 122 / 255, 1, 1)
    readonly property alias control: control

    enabled: !session.savingDraft
    spacing: 3

    SendControl {
        id: control
        session: root.session
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: root.enabled
        onActivated: root.session.sendNow()
    }

    ProminentButton {
        objectName: "sendButton"
        text: "Send"
        color: root.accent
        buttonHeight: 34
        // The label is drawn below: the word, then the icon, 4 in from the trailing edge.
        showsText: false
        implicitWidth: sendLabel.implicitWidth + 4 + 28
        onClicked: root.session.sendNow()
        Row {
            id: sendLabel
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -2
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Send"
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: "white"
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                width: 14; height: 14; size: 14
                weight: 1
                name: "mail-send-02"
                color: "white"
            }
        }
    }
    DropMenu {
        objectName: "sendLater"
        help: "Send Later"
        pal: root.pal
        alignment: "trailing"
        minWidth: 0
        matchWidth: false
        focusRadius: 14
        items: () => control.rows().map((row, index) => Object.assign({}, row, { action: () => control.choose(index) }))
        Rectangle {
            width: 28; height: 34
            radius: 14
            color: root.accent
            Icon {
                anchors.centerIn: parent
                name: "arrow-down-01"
                size: 12
                weight: 1
                color: "white"
            }
        }
    }
}
