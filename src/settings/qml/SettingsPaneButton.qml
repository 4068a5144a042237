import QtQuick
import Wren.Kit

// One entry of the settings sidebar: the pane's icon and title; blue while chosen, a soft fill under
// the pointer. Up and Down choose the entry above or below, as in a list.
Item {
    id: root
    property var pal: Kit.light
    property bool dark: false
    property string title
    property string icon
    property bool selected: false
    signal activated()

    readonly property color ink: dark ? Qt.rgba(166 / 255, 197 / 255, 1, 1) : Qt.rgba(35 / 255, 90 / 255, 181 / 255, 1)

    objectName: "pane-" + title
    height: 29
    activeFocusOnTab: true
    Keys.onSpacePressed: activated()
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Keys.onUpPressed: step(false)
    Keys.onDownPressed: step(true)
    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.selected: selected
    Accessible.onPressAction: activated()

    function step(forward) {
        const next = nextItemInFocusChain(forward)
        if (!next || !next.objectName.startsWith("pane-"))
            return
        next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        next.activated()
    }

    Rectangle {
        objectName: "paneButtonFill"
        anchors.fill: parent
        radius: 7
        color: root.selected ? Qt.rgba(63 / 255, 134 / 255, 247 / 255, root.dark ? 0.20 : 0.12)
             : area.containsMouse ? root.pal.deep : "transparent"
    }
    Row {
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Item {
            width: 16; height: 14
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                anchors.centerIn: parent
                width: 14; height: 14; size: 14; weight: 1
                name: root.icon
                color: root.selected ? root.ink : root.pal.text3
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font.pointSize: 12.5 * 0.75
            font.weight: root.selected ? Font.DemiBold : Font.Medium
            color: root.selected ? root.ink : root.pal.text
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.activated()
    }
    FocusRing { cornerRadius: 7 }
}
