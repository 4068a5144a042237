import QtQuick
import Wren.Kit

// A rounded-border text field: the typed text, a placeholder while empty, masked for secrets.
Rectangle {
    id: root
    property var pal: Kit.light
    property string text
    property string placeholder
    property bool secret: false
    property real fontSize: 13
    property real inset: 7
    // Takes the keyboard focus when its pane opens.
    property bool initialFocus: false
    property alias input: input
    signal edited(string text)

    implicitWidth: 200
    implicitHeight: 26
    radius: 6
    color: pal.card
    border.width: 1
    border.color: input.activeFocus ? Qt.rgba(63 / 255, 134 / 255, 247 / 255, 0.7) : pal.outline
    Accessible.role: Accessible.EditableText
    Accessible.name: placeholder

    TextInput {
        id: input
        anchors.fill: parent
        anchors.leftMargin: root.inset
        anchors.rightMargin: root.inset
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        focus: root.initialFocus
        activeFocusOnTab: true
        text: root.text
        echoMode: root.secret ? TextInput.Password : TextInput.Normal
        // No typed character of a secret shows, not even for a moment.
        passwordMaskDelay: 0
        font.pixelSize: root.fontSize
        color: root.pal.text
        selectByMouse: true
        selectionColor: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 0.35)
        onTextEdited: root.edited(text)
    }
    Text {
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0
        text: root.placeholder
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: root.fontSize
        color: root.pal.text3
    }
    FocusRing {
        cornerRadius: root.radius
        visible: input.activeFocus
    }
}
