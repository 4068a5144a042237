import QtQuick
import QtQuick.Controls
import Wren.Kit
import Wren.Compose

// One recipient row's chips followed by the field where addresses are typed, wrapped onto as many
// lines as they need (scrolling past four), and the suggestion list hanging below while it has rows.
// The rules are the logic's; this lays them out and forwards keys and clicks.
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

    implicitHeight: chipLines.shownHeight + 12

    // The chip font, also the one its widths are measured in.
    readonly property font chipFont: Qt.font({ pointSize: 12.5 * 0.75 })

    // The context menu of the chip with that key, from the keyboard: its line is scrolled into view.
    function openChipMenu(key) {
        const index = chipLines.lineOf(key)
        if (index < 0)
            return false
        lines.positionViewAtIndex(index, ListView.Contain)
        const line = lines.itemAtIndex(index)
        for (let i = 0; line && i < line.shownChips.count; ++i) {
            const chip = line.shownChips.itemAt(i)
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

    RecipientLines {
        id: chipLines
        logic: logic
        width: lines.width
        font: root.chipFont
        // New chips push the field down: it stays in view while it has the keyboard.
        onPlaced: if (input.activeFocus) lines.showField()
    }
    // The chips, then the typing field at least 120 wide, in lines of the row's width; past four
    // lines the row scrolls, and only the lines in view are made.
    ListView {
        id: lines
        objectName: "recipientLines:" + root.row
        y: 6
        width: parent.width
        height: chipLines.shownHeight
        model: chipLines
        spacing: chipLines.spacing
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        currentIndex: -1
        // A focus scope around the typing field: the field's start-up focus needs it.
        focus: root.autofocus
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        function showField() {
            const bottom = input.y + input.height
            if (bottom > contentY + height)
                contentY = bottom - height
            else if (input.y < contentY)
                contentY = input.y
        }

        delegate: Item {
            id: line
            required property var chips
            readonly property alias shownChips: lineChips
            width: lines.width
            height: chipLines.lineHeight
            Repeater {
                id: lineChips
                model: line.chips
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    x: modelData.x
                    readonly property bool selected: logic.selectedChip === modelData.key
                    readonly property color ink: selected ? "white" : modelData.valid ? root.pal.text : Qt.rgba(239 / 255, 68 / 255, 68 / 255, 1)
                    objectName: "chip:" + modelData.key
                    height: 22
                    width: modelData.width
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
                        width: chip.modelData.nameWidth
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.display
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: root.chipFont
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
        }

        TextInput {
            id: input
            objectName: "recipientInput:" + root.row
            // Scrolls with the chips.
            parent: lines.contentItem
            // Stretches over the rest of its line, and starts a line of its own below 120 points.
            x: chipLines.fieldX
            y: chipLines.fieldY
            width: chipLines.fieldWidth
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
            onTextEdited: {
                logic.text = text
                lines.showField()
            }
            onActiveFocusChanged: {
                logic.focused = activeFocus
                if (activeFocus)
                    lines.showField()
            }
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
