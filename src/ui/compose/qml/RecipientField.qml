import QtQuick
import Wren.Kit
import Wren.Compose

// One recipient row's chips followed by the field where addresses are typed, wrapped onto as many
// lines as they need, and the suggestion list hanging below while it has rows. The rules are the
// logic's; this lays them out and forwards keys and clicks.
Item {
    id: root
    required property ComposerSession session
    required property string row
    property var pal: Kit.light
    property bool autofocus: false
    // Runs the body's format keys; true when it used the key.
    property var formatKey: (event) => false
    readonly property alias input: input
    readonly property alias logic: logic

    implicitHeight: flow.implicitHeight + 12

    // The context menu of the chip with that key, from the keyboard.
    function openChipMenu(key) {
        for (let i = 0; i < chips.count; ++i) {
            const chip = chips.itemAt(i)
            if (chip && chip.modelData.key === key) {
                chip.openMenu()
                return true
            }
        }
        return false
    }

    RecipientFieldLogic {
        id: logic
        session: root.session
        row: root.row
        onFocusRequested: input.forceActiveFocus()
    }

    FlowLayoutEngine {
        id: flowEngine
        spacing: 4
    }
    // The chips, then the typing field at least 120 wide, in lines of the row's width.
    Item {
        id: flow
        y: 6
        width: parent.width
        readonly property var places: {
            const sizes = []
            for (let i = 0; i < chips.count; ++i) {
                const chip = chips.itemAt(i)
                sizes.push([chip ? chip.width : 0, 22])
            }
            sizes.push([120, 22])
            return flowEngine.layout(sizes, width)
        }
        implicitHeight: places[places.length - 1].height
        // The place of item `index`; the last entry is the measured size, and a chip on its way
        // out may outlive its place.
        function place(index) {
            const found = index < places.length - 1 ? places[index] : null
            return found ?? { x: 0, y: 0, width: width }
        }

        Repeater {
            id: chips
            model: logic.chips
            delegate: Rectangle {
                id: chip
                required property var modelData
                required property int index
                x: flow.place(index).x
                y: flow.place(index).y
                readonly property bool selected: logic.selectedChip === modelData.key
                readonly property color ink: selected ? "white" : modelData.valid ? root.pal.text : Qt.rgba(239 / 255, 68 / 255, 68 / 255, 1)
                objectName: "chip:" + modelData.key
                height: 22
                width: Math.min(chipText.implicitWidth, 260) + 8 + 4 + 14 + 4
                radius: 6
                color: selected ? Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
                     : modelData.valid ? root.pal.pill : Qt.rgba(239 / 255, 68 / 255, 68 / 255, 0.12)
                function openMenu() { chipMenu.open(chip) }
                Accessible.role: Accessible.Button
                Accessible.name: chip.modelData.display
                Accessible.description: chip.modelData.email
                Accessible.selected: chip.selected
                Accessible.onPressAction: logic.selectChip(chip.modelData.key)
                DropMenuState {
                    id: chipMenu
                    items: () => [
                        { title: "Copy Address", action: () => logic.copy(chip.modelData.key, false) },
                        { title: "Copy Name and Address", action: () => logic.copy(chip.modelData.key, true) },
                        { title: "Remove", destructive: true, action: () => logic.remove(chip.modelData.key) }]
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: (mouse) => mouse.button === Qt.RightButton ? chip.openMenu() : logic.selectChip(chip.modelData.key)
                }
                OptionalHelp {
                    text: chip.modelData.email
                    pal: root.pal
                }
                Text {
                    id: chipText
                    x: 8
                    width: Math.min(implicitWidth, 260)
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData.display
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pointSize: 12.5 * 0.75
                    color: chip.ink
                }
                Rectangle {
                    objectName: "removeChip:" + chip.modelData.key
                    x: chipText.x + chipText.width + 4
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14; height: 14; radius: 7
                    Accessible.role: Accessible.Button
                    Accessible.onPressAction: logic.remove(chip.modelData.key)
                    color: chip.selected ? Qt.rgba(1, 1, 1, 0.25) : Qt.rgba(root.pal.text.r, root.pal.text.g, root.pal.text.b, 0.08)
                    Icon {
                        anchors.centerIn: parent
                        width: 8.5; height: 8.5; size: 8.5
                        weight: 2
                        symbol: true
                        name: "xmark"
                        color: chip.ink
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: logic.remove(chip.modelData.key)
                    }
                    OptionalHelp {
                        text: "Remove " + chip.modelData.email
                        pal: root.pal
                    }
                }
            }
        }

        TextInput {
            id: input
            objectName: "recipientInput:" + root.row
            // Stretches over the rest of its line, and starts a line of its own below 120 points.
            readonly property var place: flow.place(chips.count)
            x: place.x
            y: place.y
            width: place.width
            height: 22
            verticalAlignment: TextInput.AlignVCenter
            font.pixelSize: 13
            color: root.pal.text
            selectionColor: root.pal.selection
            selectedTextColor: root.pal.text
            selectByMouse: true
            // Tab moves on from here to the next control, not from the window's first one.
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: ({ to: "To", cc: "Cc", bcc: "Bcc" })[root.row]
            focus: root.autofocus
            onTextEdited: logic.text = text
            onActiveFocusChanged: logic.focused = activeFocus
            Connections {
                target: logic
                function onTextChanged() { if (input.text !== logic.text) input.text = logic.text }
            }
            Keys.onShortcutOverride: (event) => event.accepted = root.formatKey(event, true)
            Keys.onPressed: (event) => {
                if (root.formatKey(event, false))
                    event.accepted = true
                else if (event.key === Qt.Key_Menu && logic.selectedChip !== "")
                    event.accepted = root.openChipMenu(logic.selectedChip)
                else
                    event.accepted = logic.key(event.key, event.isAutoRepeat)
            }
        }
    }

    // The suggestions, over the rows below.
    Item {
        objectName: "suggestions:" + root.row
        visible: logic.listShowing
        x: -6; y: 36
        z: 5
        width: 400
        height: list.implicitHeight + 10
        SoftShadow {
            blur: 14
            offsetY: 6
            cornerRadius: 12
            strength: 0.16
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: root.pal.card
            border.color: root.pal.outline
        }
        Column {
            id: list
            x: 5; y: 5
            width: parent.width - 10
            spacing: 2
            Repeater {
                model: logic.suggestions
                delegate: Rectangle {
                    id: suggestion
                    required property var modelData
                    required property int index
                    objectName: "suggestion:" + index
                    Accessible.role: Accessible.ListItem
                    Accessible.onPressAction: logic.commit(suggestion.index)
                    width: list.width
                    height: 36
                    radius: 8
                    color: index === logic.highlighted ? Qt.rgba(root.pal.text.r, root.pal.text.g, root.pal.text.b, 0.07) : "transparent"
                    Avatar {
                        id: avatar
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        size: 24
                        pal: root.pal
                        name: suggestion.modelData.display
                        email: suggestion.modelData.email
                    }
                    // The name keeps its width; the address gives way first, shortened in the middle.
                    Text {
                        id: suggestionName
                        x: avatar.x + avatar.width + 10
                        width: Math.min(implicitWidth, parent.width - x - 8)
                        anchors.verticalCenter: parent.verticalCenter
                        visible: suggestion.modelData.name !== ""
                        text: suggestion.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: root.pal.text
                    }
                    Text {
                        readonly property bool alone: !suggestionName.visible
                        x: alone ? suggestionName.x : suggestionName.x + suggestionName.width + 8
                        width: Math.max(0, parent.width - x - 8)
                        anchors.verticalCenter: parent.verticalCenter
                        text: suggestion.modelData.email
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.pixelSize: alone ? 13 : 12
                        font.weight: alone ? Font.Medium : Font.Normal
                        color: alone ? root.pal.text : root.pal.text3
                    }
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: logic.highlighted = suggestion.index
                        onClicked: logic.commit(suggestion.index)
                    }
                    OptionalHelp {
                        text: suggestion.modelData.plain
                        pal: root.pal
                    }
                }
            }
        }
    }
}
