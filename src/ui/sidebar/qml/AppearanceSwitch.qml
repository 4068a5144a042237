import QtQuick
import Wren.Kit
import Wren.Sidebar

// Three choices side by side (or stacked in a rail): light, dark and custom colours; the marked one
// sits on a knob.
Item {
    id: root
    required property SidebarModel sidebar
    property var pal: Kit.light
    property bool horizontal: true
    // The settings change through the store; the palette follows, which re-reads the mark.
    readonly property string marked: { pal; sidebar.accent; return sidebar.appearanceChoice(pal.isDark) }

    width: horizontal ? 76 : 28
    height: horizontal ? 28 : 76
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Kit.faded(root.pal.frameSelection, 0.6)
    }
    Grid {
        x: 2
        y: 2
        columns: root.horizontal ? 3 : 1
        Repeater {
            model: [["light", "sun-03", "Light"], ["dark", "moon-02", "Dark"], ["custom", "paint-board", "Custom colours"]]
            delegate: Item {
                id: choice
                required property var modelData
                width: 24
                height: 24
                Accessible.role: Accessible.RadioButton
                Accessible.checked: root.marked === choice.modelData[0]
                Accessible.onPressAction: root.sidebar.chooseAppearance(choice.modelData[0])
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: root.pal.knob
                    visible: root.marked === choice.modelData[0]
                }
                Icon {
                    anchors.centerIn: parent
                    width: 13; height: 13; size: 13
                    weight: 1
                    name: choice.modelData[1]
                    color: root.marked === choice.modelData[0] ? root.pal.frameText : root.pal.frameMuted
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.sidebar.chooseAppearance(choice.modelData[0])
                }
                OptionalHelp { text: choice.modelData[2]; pal: root.pal }
            }
        }
    }
}
