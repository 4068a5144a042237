import QtQuick
import Wren.Kit

// One line of text that cross-fades from its old text to the new one when the text changes.
Item {
    id: root
    property string text
    property font font
    property color color
    // What shows once the fade is over, and what is fading out.
    property string shown: text
    property string leaving: ""
    // 0 when a change starts, 1 once the new text is in.
    property real progress: 1
    // The first text shows at once.
    property bool ready: false
    Component.onCompleted: ready = true

    implicitWidth: front.implicitWidth
    implicitHeight: front.implicitHeight

    onTextChanged: {
        if (!ready) {
            shown = text
            return
        }
        leaving = shown
        shown = text
        fade.restart()
    }
    NumberAnimation {
        id: fade
        target: root
        property: "progress"
        from: 0; to: 1
        duration: Kit.springMs(0.25, 0.85)
        easing: Kit.springEasing(0.25, 0.85)
    }
    Text {
        id: front
        width: parent.width
        text: root.shown
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: root.font
        color: root.color
        opacity: Math.min(1, root.progress)
    }
    Text {
        visible: root.progress < 1
        width: parent.width
        text: root.leaving
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: root.font
        color: root.color
        opacity: 1 - Math.min(1, root.progress)
    }
}
