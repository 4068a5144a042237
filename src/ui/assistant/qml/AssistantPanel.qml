import QtQuick
import QtQuick.Controls
import Wren.Kit
import Wren.Assistant

// The assistant panel: a card with its header and the tab's content, the input bar and the tab strip,
// stacked from the top of the frame the window gives it. The card grows with its content up to what the
// frame leaves; Escape anywhere in the panel closes it.
FocusScope {
    id: root
    required property AssistantPanelModel panel
    property var pal: Kit.light
    // The tallest the whole stack may be.
    property real maxHeight: 446

    readonly property color cardFill: pal.isDark ? Qt.rgba(42 / 255, 42 / 255, 44 / 255, 1) : Qt.rgba(244 / 255, 244 / 255, 245 / 255, 1)
    readonly property color cardBorder: pal.isDark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.9)
    readonly property color blue: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
    readonly property bool conversationEmpty: panel.tab === AssistantPanelModel.AssistantTab && panel.turns.count === 0
    // Card margins, header and spacing, then the input bar and the tab strip with their gaps.
    readonly property real chrome: 18 + header.height + 12 + 18 + 12 + inputBar.height + 12 + tabs.height

    objectName: "assistantPanel"
    width: 520
    implicitHeight: stack.implicitHeight
    Keys.onEscapePressed: panel.close()
    Component.onCompleted: field.forceActiveFocus()

    Column {
        id: stack
        width: parent.width
        spacing: 12

        Item {
            id: card
            objectName: "assistantCard"
            width: parent.width
            height: cardColumn.implicitHeight + 36
            SoftShadow {
                blur: 30
                offsetY: 14
                cornerRadius: 26
                strength: 0.18
            }
            Rectangle {
                objectName: "assistantCardFill"
                anchors.fill: parent
                radius: 26
                color: root.cardFill
                border.width: 1
                border.color: root.cardBorder
            }
            // Clicks on the card are the panel's, not the catcher's behind it.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onWheel: (wheel) => wheel.accepted = true
            }
            Column {
                id: cardColumn
                x: 18; y: 18
                width: parent.width - 36
                spacing: 12

                Item {
                    id: header
                    width: parent.width
                    height: 20
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 15; height: 15; size: 15
                            weight: 1
                            name: "ai-mail"
                            color: Qt.rgba(139 / 255, 92 / 255, 246 / 255, 1)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "WrenfieldAI"
                            textFormat: Text.PlainText
                            font.pointSize: 13 * 0.75
                            font.weight: Font.Medium
                            color: root.pal.text2
                        }
                        AIProviderMenu {
                            anchors.verticalCenter: parent.verticalCenter
                            pal: root.pal
                            menu: root.panel.providerMenu
                        }
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        PlainTextButton {
                            objectName: "assistantClear"
                            visible: root.panel.turns.count > 0
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Clear"
                            color: root.pal.text3
                            onClicked: root.panel.clear()
                        }
                        Item {
                            objectName: "assistantClose"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16; height: 16
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Button
                            Accessible.name: "Close"
                            Keys.onSpacePressed: root.panel.close()
                            Keys.onReturnPressed: root.panel.close()
                            Keys.onEnterPressed: root.panel.close()
                            Icon {
                                anchors.centerIn: parent
                                width: 12; height: 12; size: 12
                                weight: 1
                                name: "cancel-01"
                                color: root.pal.text3
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.panel.close()
                            }
                            FocusRing { cornerRadius: 8 }
                        }
                    }
                }

                Conversation {
                    visible: root.conversationEmpty
                    turnsShown: false
                    width: parent.width
                    pal: root.pal
                    panel: root.panel
                }
                Flickable {
                    id: scroller
                    objectName: "assistantScroll"
                    visible: !root.conversationEmpty
                    width: parent.width
                    height: visible ? root.panel.scrollHeight(root.panel.tab === AssistantPanelModel.AssistantTab,
                                                                      content.implicitHeight, root.maxHeight - root.chrome) : 0
                    contentWidth: width
                    contentHeight: content.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    Column {
                        id: content
                        width: scroller.width
                        spacing: 14
                        Conversation {
                            visible: root.panel.tab === AssistantPanelModel.AssistantTab
                            width: parent.width
                            pal: root.pal
                            panel: root.panel
                        }
                        GrammarContent {
                            visible: root.panel.tab === AssistantPanelModel.GrammarTab
                            width: parent.width
                            pal: root.pal
                            panel: root.panel
                        }
                        ReplyContent {
                            visible: root.panel.tab === AssistantPanelModel.ReplyTab
                            width: parent.width
                            pal: root.pal
                            panel: root.panel
                        }
                    }
                    // A new turn, or the list cleared, brings the end into view; an answer landing does not.
                    Connections {
                        target: root.panel.turns
                        function onCountChanged() { Qt.callLater(scroller.toEnd) }
                    }
                    function toEnd() { contentY = Math.max(0, contentHeight - height) }
                }
            }
        }

        Item {
            id: inputBar
            objectName: "assistantInputBar"
            width: parent.width
            height: Math.max(52, inputRow.implicitHeight + 14)
            SoftShadow {
                blur: 20
                offsetY: 8
                cornerRadius: inputBar.height / 2
                strength: 0.14
            }
            Rectangle {
                anchors.fill: parent
                radius: Math.min(height / 2, 26)
                color: root.cardFill
                border.width: 1
                border.color: root.cardBorder
            }
            // A click beside the field puts the caret in it: part of the field, no control of its own.
            MouseArea {
                anchors.fill: parent
                Accessible.ignored: true
                onClicked: field.forceActiveFocus()
            }
            Item {
                id: inputRow
                x: 16
                width: parent.width - 16 - 6
                height: parent.height
                implicitHeight: Math.max(38, fieldBox.height)
                DropMenu {
                    id: scope
                    objectName: "assistantScope"
                    anchors.verticalCenter: parent.verticalCenter
                    pal: root.pal
                    help: root.panel.scopeTooltip
                    alignment: "leading"
                    minWidth: 200
                    items: () => root.panel.scopeRows.map((row, i) => Object.assign({}, row, {
                        action: () => root.panel.chooseScope(i)
                    }))
                    Item {
                        width: 24; height: 24
                        Icon {
                            anchors.centerIn: parent
                            width: 16; height: 16; size: 16
                            weight: 1
                            name: "attachment-02"
                            color: root.pal.text3
                        }
                    }
                }
                Flickable {
                    id: fieldBox
                    anchors.left: scope.right
                    anchors.leftMargin: 10
                    anchors.right: send.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    height: Math.min(field.implicitHeight, field.lineHeight * 4 + 2)
                    contentWidth: width
                    contentHeight: field.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    TextEdit {
                        id: field
                        objectName: "assistantField"
                        Accessible.role: Accessible.EditableText
                        Accessible.name: root.panel.placeholder
                        readonly property real lineHeight: fontMetrics.height
                        width: fieldBox.width
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        selectByMouse: true
                        font.pointSize: 15 * 0.75
                        color: root.pal.text
                        activeFocusOnTab: true
                        onTextChanged: if (text !== root.panel.input) root.panel.input = text
                        onCursorRectangleChanged: {
                            if (cursorRectangle.y < fieldBox.contentY)
                                fieldBox.contentY = cursorRectangle.y
                            else if (cursorRectangle.y + cursorRectangle.height > fieldBox.contentY + fieldBox.height)
                                fieldBox.contentY = cursorRectangle.y + cursorRectangle.height - fieldBox.height
                        }
                        // Tab leaves the field rather than typing a tab.
                        Keys.onTabPressed: (event) => {
                            const forward = !(event.modifiers & Qt.ShiftModifier)
                            nextItemInFocusChain(forward).forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                        }
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        Keys.onReturnPressed: (event) => {
                            if (event.modifiers & Qt.ShiftModifier)
                                event.accepted = false
                            else
                                root.panel.ask()
                        }
                        Keys.onEnterPressed: (event) => {
                            if (event.modifiers & Qt.ShiftModifier)
                                event.accepted = false
                            else
                                root.panel.ask()
                        }
                        FontMetrics { id: fontMetrics; font: field.font }
                        Text {
                            visible: field.text === ""
                            text: root.panel.placeholder
                            textFormat: Text.PlainText
                            font: field.font
                            color: root.pal.text3
                        }
                        Connections {
                            target: root.panel
                            function onInputChanged() {
                                if (field.text !== root.panel.input)
                                    field.text = root.panel.input
                            }
                        }
                    }
                }
                Item {
                    id: send
                    objectName: "assistantSend"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 38; height: 38
                    enabled: root.panel.canSend
                    activeFocusOnTab: enabled
                    Accessible.role: Accessible.Button
                    Accessible.name: "Send"
                    Keys.onSpacePressed: root.panel.ask()
                    Keys.onReturnPressed: root.panel.ask()
                    Keys.onEnterPressed: root.panel.ask()
                    Rectangle {
                        anchors.fill: parent
                        radius: 19
                        color: root.panel.hasInput ? (root.pal.isDark ? "white" : Qt.rgba(29 / 255, 29 / 255, 31 / 255, 1))
                                                   : Qt.rgba(138 / 255, 138 / 255, 138 / 255, 0.5)
                    }
                    Icon {
                        anchors.centerIn: parent
                        width: 16; height: 16; size: 16
                        weight: 1
                        name: "arrow-up-02"
                        color: root.pal.isDark ? "black" : "white"
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: send.enabled
                        onClicked: root.panel.ask()
                    }
                    FocusRing { cornerRadius: 19 }
                }
            }
        }

        Rectangle {
            id: tabs
            objectName: "assistantTabs"
            anchors.horizontalCenter: parent.horizontalCenter
            width: tabRow.implicitWidth + 6
            height: 36
            radius: 18
            color: Qt.rgba(29 / 255, 29 / 255, 31 / 255, 0.92)
            MouseArea { anchors.fill: parent }
            Row {
                id: tabRow
                x: 3; y: 3
                Repeater {
                    model: root.panel.tabTitles
                    Item {
                        id: tabButton
                        required property string modelData
                        required property int index
                        readonly property bool current: root.panel.tab === index
                        objectName: "tab:" + modelData
                        width: tabLabel.implicitWidth + 32
                        height: 30
                        activeFocusOnTab: true
                        Accessible.role: Accessible.PageTab
                        Accessible.name: modelData
                        Keys.onSpacePressed: root.panel.tab = index
                        Keys.onReturnPressed: root.panel.tab = index
                        Keys.onEnterPressed: root.panel.tab = index
                        Rectangle {
                            anchors.fill: parent
                            radius: 15
                            color: tabButton.current ? Qt.rgba(1, 1, 1, 0.16) : "transparent"
                        }
                        Text {
                            id: tabLabel
                            anchors.centerIn: parent
                            text: tabButton.modelData
                            textFormat: Text.PlainText
                            font.pointSize: 13 * 0.75
                            font.weight: Font.Medium
                            color: Qt.rgba(1, 1, 1, tabButton.current ? 1 : 0.6)
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.panel.tab = tabButton.index
                        }
                        FocusRing { cornerRadius: 15 }
                    }
                }
            }
        }
    }
}
