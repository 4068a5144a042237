import QtQuick
import Wren.Kit

// A question hanging from the composer's title band: a title, an explaining line and its buttons,
// right to left in their order, the first the default (Return) and `cancel` the one Escape gives.
// Clicks beside the card are swallowed.
Rectangle {
    id: root
    property var pal: Kit.light
    property bool shown: false
    property string title
    property string detail
    // { name, text } each, in the order of the question; the first is prominent.
    property var buttons: []
    property string cancel
    property string sheetName
    // Shown between the explaining line and the buttons, such as a field to fill in.
    default property alias accessory: accessorySlot.data
    // Takes the keyboard when the question shows; the default button when null.
    property Item firstFocus: null
    signal answered(string name)

    anchors.fill: parent
    z: 10
    visible: shown
    color: Qt.rgba(0, 0, 0, 0.25)
    onVisibleChanged: if (visible) root.focusFirst()
    // The keyboard to `firstFocus`, else to the default button, found by its name: the row also holds
    // its Repeater.
    function focusFirst() {
        if (root.firstFocus) {
            root.firstFocus.forceActiveFocus()
            return
        }
        for (let i = 0; i < row.children.length; ++i) {
            if (row.children[i].name === root.buttons[0].name) {
                row.children[i].forceActiveFocus()
                return
            }
        }
    }
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }

    Keys.onReturnPressed: root.answerFromFocus()
    Keys.onEnterPressed: root.answerFromFocus()
    Keys.onEscapePressed: root.answered(root.cancel)
    // The keyboard stays on the question's buttons while it asks, not on the fields behind it: each
    // button passes Tab here before it would move the focus on by itself.
    function tab(event) {
        root.moveFocus(event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) ? -1 : 1)
    }
    function moveFocus(step) {
        const slots = root.firstFocus ? [{ activeFocus: root.firstFocus.activeFocus, item: root.firstFocus }] : []
        for (let i = 0; i < row.children.length; ++i) {
            if (row.children[i].name !== undefined)
                slots.push(row.children[i])
        }
        if (slots.length === 0)
            return
        const at = Math.max(0, slots.findIndex((slot) => slot.activeFocus))
        slots[(at + step + slots.length) % slots.length].item.forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    function answerFromFocus() {
        for (let i = 0; i < row.children.length; ++i) {
            const child = row.children[i]
            if (child.activeFocus && child.name !== undefined) {
                root.answered(child.name)
                return
            }
        }
        root.answered(root.buttons[0].name)
    }

    Rectangle {
        objectName: root.sheetName
        anchors.horizontalCenter: parent.horizontalCenter
        y: 28
        width: 340
        height: column.implicitHeight + 36
        radius: 13
        color: root.pal.card
        border.color: root.pal.hair

        Column {
            id: column
            x: 18; y: 18
            width: parent.width - 36
            spacing: 10
            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: root.pal.text
            }
            Text {
                width: parent.width
                visible: text !== ""
                text: root.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: root.pal.text2
            }
            Item {
                id: accessorySlot
                width: parent.width
                height: childrenRect.height
                visible: children.length > 0
            }
            Row {
                id: row
                anchors.right: parent.right
                spacing: 8
                layoutDirection: Qt.RightToLeft
                Repeater {
                    model: root.buttons
                    delegate: Loader {
                        id: slot
                        required property var modelData
                        required property int index
                        readonly property string name: modelData.name
                        activeFocusOnTab: false
                        sourceComponent: index === 0 ? prominent : secondary
                        Component {
                            id: prominent
                            ProminentButton {
                                focus: true
                                Keys.onTabPressed: (event) => root.tab(event)
                                Keys.onBacktabPressed: (event) => root.tab(event)
                                objectName: slot.modelData.name
                                text: slot.modelData.text
                                buttonHeight: 28
                                onClicked: root.answered(slot.modelData.name)
                            }
                        }
                        Component {
                            id: secondary
                            SecondaryButton {
                                focus: true
                                Keys.onTabPressed: (event) => root.tab(event)
                                Keys.onBacktabPressed: (event) => root.tab(event)
                                objectName: slot.modelData.name
                                text: slot.modelData.text
                                pal: root.pal
                                onClicked: root.answered(slot.modelData.name)
                            }
                        }
                    }
                }
            }
        }
    }
}
