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
        onClicked: root.session.sendNow()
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
