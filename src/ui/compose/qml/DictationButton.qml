import QtQuick
import Wren.Kit
import Wren.Compose

// The dictation button: a microphone, or while listening a red disc that swells with the voice and
// the words heard so far in a dark bubble above it. The words go into `editor`'s body.
Item {
    id: root
    property var pal: Kit.light
    property ComposerEditor editor
    readonly property bool listening: Dictation.listening

    function press() { Dictation.press(root.editor) }

    implicitWidth: 36
    implicitHeight: 36
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Keys.onSpacePressed: root.press()
    Keys.onReturnPressed: root.press()
    Keys.onEnterPressed: root.press()

    Rectangle {
        objectName: "dictationDisc"
        visible: root.listening
        anchors.centerIn: parent
        width: 28; height: 28; radius: 14
        color: Qt.rgba(1, 59 / 255, 48 / 255, 1)
        scale: 1 + Dictation.level * 0.25
    }
    Icon {
        readonly property real side: root.listening ? 14 : 15
        anchors.centerIn: parent
        width: side; height: side; size: side
        weight: 1
        name: "mic-01"
        color: root.listening ? "white" : root.pal.text3
    }
    Rectangle {
        objectName: "dictationBubble"
        visible: root.listening && Dictation.partial !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        z: 10
        width: heard.implicitWidth + 20
        height: 26
        radius: 13
        color: Qt.rgba(0, 0, 0, 0.85)
        Text {
            id: heard
            anchors.centerIn: parent
            text: Dictation.partial
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.pointSize: 12 * 0.75
            color: "white"
        }
    }
    MouseArea {
        // Only the 28-point circle answers the pointer.
        anchors.centerIn: parent
        width: 28; height: 28
        onClicked: (mouse) => { if (Math.hypot(mouse.x - 14, mouse.y - 14) <= 14) root.press() }
    }
    OptionalHelp { text: root.listening ? "Stop dictating" : "Dictate"; pal: root.pal }
    FocusRing { cornerRadius: 18 }
}
