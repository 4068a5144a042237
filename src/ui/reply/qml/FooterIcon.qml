import QtQuick
import Wren.Kit

// A square icon toggle of the inline reply's footer: blue on a blue tint while switched on, a soft
// hover highlight while off.
Item {
    id: root
    property var pal: Kit.light
    property string icon
    property string help
    property bool on: false
    signal clicked()

    readonly property color blue: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
    readonly property bool hover: area.containsMouse
    activeFocusOnTab: true
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.checkable: true
    Accessible.checked: on
    Accessible.onPressAction: clicked()

    implicitWidth: 30
    implicitHeight: 30

    Rectangle {
        objectName: "footerFill"
        anchors.fill: parent
        radius: 8
        color: root.on ? Qt.rgba(root.blue.r, root.blue.g, root.blue.b, 0.12)
                       : root.hover ? Qt.rgba(root.pal.text.r, root.pal.text.g, root.pal.text.b, 0.06)
                                    : "transparent"
    }
    Icon {
        anchors.centerIn: parent
        width: 15; height: 15; size: 15
        weight: 1
        name: root.icon
        color: root.on ? root.blue : root.pal.text2
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
    OptionalHelp { text: root.help; pal: root.pal }
    FocusRing { cornerRadius: 8 }
}
