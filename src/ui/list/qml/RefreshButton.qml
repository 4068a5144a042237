import QtQuick
import Wren.Kit

// Check for mail: turns once per click, and keeps turning while an account connects or syncs.
ToolIconButton {
    id: root
    property var card
    // Flipped by every click; a turn in either direction is one turn of the icon.
    property bool spin: false

    objectName: "refreshButton"
    icon: "refresh"
    help: CommandKeys.text("Check for Mail (⇧⌘N)")
    rotation: spin ? 360 : 0
    Behavior on rotation { NumberAnimation { duration: 700; easing.type: Easing.Linear } }
    RotationAnimator on rotation {
        running: root.card.busy
        from: 0; to: 360
        duration: 1000
        loops: Animation.Infinite
    }
    onClicked: {
        root.card.checkMail()
        root.spin = !root.spin
    }
}
