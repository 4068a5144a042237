import QtQuick
import Wren.Kit
import Wren.List

// The four window layouts as miniatures side by side, the chosen one ringed and ticked; a click,
// Space or Return applies one, and Left and Right apply the one beside it.
Item {
    id: root
    property var pal: Kit.light
    property bool dark: false
    property LayoutPicker picker
    readonly property real thumbWidth: 118
    readonly property color accent: Qt.rgba(0, 122 / 255, 1, 1)

    height: row.height + 16
    Row {
        id: row
        y: 8
        width: parent.width
        // 18 points apart where the group is wide enough; the four share what room there is otherwise.
        spacing: Math.min(18, (parent.width - 4 * root.thumbWidth) / 3)
        Repeater {
            id: choices
            // By count, so a choice updates the thumbnails in place and the focus stays on its own.
            model: root.picker ? root.picker.choices.length : 0
            Item {
                id: choice
                required property int index
                readonly property var modelData: root.picker.choices[index]
                readonly property bool selected: modelData.selected
                readonly property bool hover: area.containsMouse
                objectName: "layout:" + modelData.layout
                width: root.thumbWidth
                height: parts.height
                activeFocusOnTab: true
                Keys.onSpacePressed: root.picker.choose(index)
                Keys.onReturnPressed: root.picker.choose(index)
                Keys.onEnterPressed: root.picker.choose(index)
                Keys.onLeftPressed: step(-1)
                Keys.onRightPressed: step(1)
                function step(by) {
                    const to = index + by
                    if (to < 0 || to >= choices.count)
                        return
                    root.picker.choose(to)
                    choices.itemAt(to).forceActiveFocus(by > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                }
                Accessible.role: Accessible.Button
                Accessible.name: modelData.accessibleName
                Accessible.selected: selected
                Column {
                    id: parts
                    width: parent.width
                    spacing: 10
                    Item {
                        id: miniature
                        width: root.thumbWidth
                        height: root.thumbWidth * 0.64
                        scale: choice.hover && !choice.selected ? 1.02 : 1
                        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                        LayoutThumb {
                            objectName: "layoutThumb"
                            anchors.fill: parent
                            radius: 9
                            layout: choice.modelData.layout
                            dark: root.dark
                            active: choice.selected || choice.hover
                            accent: root.accent
                            opacity: active ? 1 : 0.85
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 9
                            color: "transparent"
                            border.width: 1
                            border.color: Qt.rgba(root.pal.text.r, root.pal.text.g, root.pal.text.b, 0.12)
                        }
                        Rectangle {
                            objectName: "layoutRing"
                            anchors.fill: parent
                            anchors.margins: -4
                            radius: 12
                            color: "transparent"
                            border.width: 3
                            border.color: root.accent
                            opacity: choice.selected ? 1 : 0
                            Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutQuad } }
                        }
                        // The tick: a white disc under the filled symbol, so the tick cut out of it reads white.
                        Item {
                            objectName: "layoutTick"
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 6
                            width: 16; height: 16
                            opacity: choice.selected ? 1 : 0
                            scale: choice.selected ? 1 : 0.6
                            Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutQuad } }
                            Behavior on scale { NumberAnimation { duration: 220; easing.type: Easing.OutQuad } }
                            Rectangle {
                                anchors.centerIn: parent
                                width: 12; height: 12; radius: 6
                                color: "white"
                            }
                            Icon {
                                anchors.fill: parent
                                size: 16
                                symbol: true
                                name: "checkmark.circle.fill"
                                color: root.accent
                            }
                        }
                        MouseArea {
                            id: area
                            anchors.fill: parent
                            // The choice around the picture is the control a screen reader names.
                            Accessible.ignored: true
                            hoverEnabled: true
                            onClicked: root.picker.choose(choice.index)
                        }
                    }
                    Column {
                        width: parent.width
                        spacing: 3
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: choice.modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: choice.selected ? Font.DemiBold : Font.Medium
                            color: root.pal.text
                        }
                        Text {
                            objectName: "layoutCaption"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: choice.modelData.caption
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 11
                            color: root.pal.text2
                        }
                    }
                }
                FocusRing { cornerRadius: 9 }
            }
        }
    }
}
