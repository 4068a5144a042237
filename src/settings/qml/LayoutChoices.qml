import QtQuick
import Wren.Kit
import Wren.List

// The four window layouts as miniatures side by side; a click or Space applies one.
Item {
    id: root
    property var pal: Kit.light
    property bool dark: false
    property LayoutPicker picker
    readonly property real thumbWidth: 118

    height: row.height + 16
    Row {
        id: row
        y: 8
        width: parent.width
        spacing: (parent.width - 4 * root.thumbWidth) / 3
        Repeater {
            model: root.picker ? root.picker.choices : []
            Item {
                id: choice
                required property var modelData
                required property int index
                objectName: "layout:" + modelData.layout
                width: root.thumbWidth
                height: parts.height
                activeFocusOnTab: true
                Keys.onSpacePressed: root.picker.choose(index)
                Keys.onReturnPressed: root.picker.choose(index)
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.accessibleName
                Accessible.checked: modelData.selected
                Column {
                    id: parts
                    width: parent.width
                    spacing: 5
                    Rectangle {
                        width: root.thumbWidth
                        height: 74
                        radius: 8
                        color: root.pal.hover
                        border.width: choice.modelData.selected ? 2 : 1
                        border.color: choice.modelData.selected ? Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1) : root.pal.hair
                        // The window's parts in miniature: sidebar, list and reader where the layout has them.
                        Row {
                            x: 6; y: 6
                            height: parent.height - 12
                            spacing: 3
                            readonly property string kind: choice.modelData.layout
                            readonly property real room: parent.width - 12
                            Rectangle {
                                width: parent.kind === "focus" ? 8 : 22
                                height: parent.height; radius: 3
                                color: root.pal.pill
                            }
                            Rectangle {
                                width: parent.kind === "wide" ? parent.room - 25 : parent.kind === "compact" ? 36 : 28
                                height: parent.height; radius: 3
                                color: root.pal.card
                            }
                            Rectangle {
                                visible: parent.kind !== "wide"
                                width: parent.room - (parent.kind === "focus" ? 8 : 22) - (parent.kind === "compact" ? 36 : 28) - 6
                                height: parent.height; radius: 3
                                color: root.pal.card
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.picker.choose(choice.index)
                        }
                    }
                    Text {
                        text: choice.modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: root.pal.text
                    }
                    Text {
                        width: parent.width
                        text: choice.modelData.caption
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pointSize: 10.5 * 0.75
                        color: root.pal.text2
                    }
                }
                FocusRing {}
            }
        }
    }
}
