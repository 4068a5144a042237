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
        text: root.text
        echoMode: root.secret ? TextInput.Password : TextInput.Normal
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
}
