import QtQuick
import Wren.Kit

// An icon button of the quick reply's format bar: accent colour on an accent tint while its format
// is on, a soft hover highlight otherwise.
Item {
    id: root
    property var pal: Kit.light
    property color accent: "#007AFF"
    property string symbol
    property string help
    property bool on: false
    signal clicked()

    readonly property bool hover: area.containsMouse
    implicitWidth: 28
    implicitHeight: 28
    activeFocusOnTab: true
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.role: Accessible.Button
    Accessible.name: help
    Accessible.selected: on
    Accessible.onPressAction: clicked()

    Rectangle {
        objectName: "formatButtonFill"
        anchors.fill: parent
        radius: 7
        color: root.on ? Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.15)
                       : root.hover ? Qt.rgba(root.pal.text.r, root.pal.text.g, root.pal.text.b, 0.07)
                                    : "transparent"
    }
    Icon {
        anchors.centerIn: parent
        width: 13; height: 13; size: 13
        symbol: true
        weight: root.on ? 1.5 : 1.1
        name: root.symbol
        color: root.on ? root.accent : root.pal.text
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
    OptionalHelp { text: root.help; pal: root.pal }
    FocusRing { cornerRadius: 7 }
}
