import QtQuick
import Wren.Kit

// One button of a row's hover actions: a 13-point icon in a 28-point square.
Item {
    id: root
    property var pal: Kit.light
    property string icon
    property string help
    signal clicked()

    implicitWidth: 28
    implicitHeight: 28
    Accessible.role: Accessible.Button
    Accessible.name: help
    Accessible.onPressAction: root.clicked()
    Icon {
        anchors.centerIn: parent
        width: 13; height: 13; size: 13
        name: root.icon
        color: root.pal.text
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.clicked()
    }
    LazyHelp { text: root.help; pal: root.pal }
}
