import QtQuick
import Wren.Kit

// A switch-style toggle whose own label is hidden: the row's title names it. It never sets itself;
// the value it shows comes back from what it asked for.
Item {
    id: root
    property var pal: Kit.light
    property bool dark: false
    property bool checked: false
    // The hidden label, for assistive technology.
    property string label
    signal toggled(bool on)

    implicitWidth: 32
    implicitHeight: 18
    width: implicitWidth
    height: implicitHeight
    opacity: enabled ? 1 : 0.5
    activeFocusOnTab: enabled
    Keys.onSpacePressed: toggled(!checked)
    Keys.onReturnPressed: toggled(!checked)
    Keys.onEnterPressed: toggled(!checked)
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onToggleAction: toggled(!checked)
    Accessible.onPressAction: toggled(!checked)

    Rectangle {
        objectName: "switchTrack"
        anchors.fill: parent
        radius: height / 2
        color: root.checked ? Qt.rgba(0, 122 / 255, 1, 1)
             : root.dark ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.12)
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    Rectangle {
        width: root.height - 4
        height: width
        radius: width / 2
        y: 2
        x: root.checked ? root.width - width - 2 : 2
        color: "white"
        border.width: 0.5
        border.color: Qt.rgba(0, 0, 0, 0.08)
        Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        onClicked: root.toggled(!root.checked)
    }
    FocusRing { cornerRadius: root.height / 2 }
}
