import QtQuick
import Wren.Kit

// A check box with its label; it never sets itself, the box follows what it asked for.
Item {
    id: root
    property var pal: Kit.light
    property bool dark: false
    property bool checked: false
    property string label
    signal toggled(bool on)

    implicitWidth: box.width + 6 + text.implicitWidth
    implicitHeight: 18
    width: implicitWidth
    height: implicitHeight
    activeFocusOnTab: true
    Keys.onSpacePressed: toggled(!checked)
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checked: checked
    Accessible.onToggleAction: toggled(!checked)

    Rectangle {
        id: box
        anchors.verticalCenter: parent.verticalCenter
        width: 14; height: 14
        radius: 3.5
        color: root.checked ? Qt.rgba(0, 122 / 255, 1, 1) : root.pal.card
        border.width: root.checked ? 0 : 1
        border.color: root.pal.outline
        Icon {
            visible: root.checked
            anchors.centerIn: parent
            width: 10; height: 10; size: 10; weight: 1.6
            symbol: true; name: "checkmark"
            color: "white"
        }
    }
    Text {
        id: text
        x: box.width + 6
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: root.pal.text
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.toggled(!root.checked)
    }
    FocusRing { cornerRadius: 4 }
}
