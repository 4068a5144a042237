import QtQuick
import Wren.Kit
import Wren.Reply

// The strip at the foot of an open message, bottom up: the pill row (in the widest of its three
// layouts that fits), the error line, the suggested replies as chips, and the notice line.
Item {
    id: root
    required property QuickReplyAreaController area
    property var pal: Kit.light
    property color accent: "#007AFF"

    readonly property color blue: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
    readonly property int layout: root.area.pickLayout([allWords.needed, iconSuggest.needed, iconsOnly.needed], width)
    implicitHeight: stack.implicitHeight + 18

    component SuggestButton: Item {
        id: button
        required property QuickReplyAreaController area
        property var pal: Kit.light
        property bool words: true
        readonly property bool busy: area.suggesting
        implicitWidth: label.implicitWidth + 16
        implicitHeight: 28
        enabled: !busy
        activeFocusOnTab: enabled
        Keys.onSpacePressed: button.area.suggest()
        Keys.onReturnPressed: button.area.suggest()
        Keys.onEnterPressed: button.area.suggest()
        Accessible.role: Accessible.Button
        Accessible.onPressAction: button.area.suggest()
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 5
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !button.busy
                width: 13; height: 13; size: 13
                weight: 1
                name: "ai-innovation-02"
                color: button.pal.text2
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.busy
                width: 13; height: 13; size: 13
                weight: 1
                name: "loading-03"
                color: button.pal.text2
                RotationAnimator on rotation {
                    running: button.busy && button.visible
                    from: 0; to: 360
                    duration: 900
                    loops: Animation.Infinite
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.words
                text: button.busy ? "Thinking…" : "Suggest Replies"
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: button.pal.text2
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.area.suggest()
        }
        OptionalHelp { text: button.area.suggestHelp; pal: button.pal }
        FocusRing { cornerRadius: 8 }
    }

    // One layout of the pill row; `live` is the one shown, the others only measure.
    component PillRow: Item {
        id: row
        required property QuickReplyAreaController area
        property var pal: Kit.light
        property color accent: "#007AFF"
        property bool words: true
        property bool suggestWords: true
        property bool live: false
        readonly property real needed: pills.implicitWidth + (row.area.offersSuggestions ? 10 + suggest.implicitWidth : 0) + 48
        implicitHeight: 36
        Row {
            id: pills
            x: 24
            spacing: 10
            ReplyPill {
                objectName: row.live ? "replyPill" : ""
                icon: "reply"
                title: "Reply"
                help: row.area.replyHelp
                primary: true
                accent: row.accent
                pal: row.pal
                onClicked: row.area.reply()
            }
            ReplyPill {
                objectName: row.live ? "replyAllPill" : ""
                icon: "reply-all"
                title: row.words ? "Reply All" : ""
                help: row.area.replyAllHelp
                pal: row.pal
                onClicked: row.area.replyAll()
            }
            ReplyPill {
                objectName: row.live ? "forwardPill" : ""
                icon: "arrow-turn-forward"
                title: row.words ? "Forward" : ""
                help: row.area.forwardHelp
                pal: row.pal
                onClicked: row.area.forward()
            }
        }
        SuggestButton {
            id: suggest
            objectName: row.live ? "suggestButton" : ""
            visible: row.area.offersSuggestions
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            words: row.suggestWords
            area: row.area
            pal: row.pal
        }
    }

    Item {
        visible: false
        PillRow { id: allWords; area: root.area; words: true; suggestWords: true }
        PillRow { id: iconSuggest; area: root.area; words: true; suggestWords: false }
        PillRow { id: iconsOnly; area: root.area; words: false; suggestWords: false }
    }

    Column {
        id: stack
        width: parent.width
        spacing: 10

        Item {
            objectName: "replyNotice"
            width: parent.width
            height: noticeRow.implicitHeight
            visible: opacity > 0
            opacity: root.area.showsNotice ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
            Row {
                id: noticeRow
                x: 30
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 13; height: 13; size: 13
                    weight: 1
                    name: "information-circle"
                    color: root.pal.text2
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: root.width - 60 - 19
                    text: root.area.notice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: root.pal.text2
                }
            }
            TapHandler { onTapped: root.area.dismissNotice() }
        }

        Row {
            id: chips
            objectName: "replyChips"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: opacity > 0
            opacity: root.area.suggestions.length > 0 ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
            spacing: 8
            readonly property real most: root.area.suggestions.length > 0
                ? (root.width - 48 - spacing * (root.area.suggestions.length - 1)) / root.area.suggestions.length : 0
            Repeater {
                model: root.area.suggestions
                Item {
                    id: chip
                    required property string modelData
                    required property int index
                    objectName: "replyChip" + index
                    implicitWidth: Math.min(chipText.implicitWidth + 24, chips.most)
                    implicitHeight: 30
                    activeFocusOnTab: true
                    Keys.onSpacePressed: root.area.choose(modelData)
                    Keys.onReturnPressed: root.area.choose(modelData)
                    Keys.onEnterPressed: root.area.choose(modelData)
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Accessible.onPressAction: root.area.choose(modelData)
                    // The tint alone lets the message show through: the chip stands on the card.
                    Rectangle {
                        objectName: "replyChipSurface"
                        anchors.fill: parent
                        radius: height / 2
                        color: root.pal.card
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: Qt.rgba(root.blue.r, root.blue.g, root.blue.b, 0.08)
                        border.width: 1
                        border.color: Qt.rgba(root.blue.r, root.blue.g, root.blue.b, 0.25)
                    }
                    Text {
                        id: chipText
                        x: 12
                        width: parent.width - 24
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pointSize: 12.5 * 0.75 // 12.5 pixels at 96 dpi: pixel sizes are whole numbers
                        color: root.blue
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.area.choose(chip.modelData)
                    }
                    OptionalHelp { text: "Start a reply with this"; pal: root.pal }
                    FocusRing { cornerRadius: chip.height / 2 }
                }
            }
        }

        Text {
            objectName: "replyError"
            x: 30
            width: parent.width - 60
            visible: root.area.showsError
            text: root.area.error
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pointSize: 11.5 * 0.75
            color: Qt.rgba(239 / 255, 68 / 255, 68 / 255, 1)
            TapHandler { onTapped: root.area.dismissError() }
        }

        PillRow {
            objectName: "pillRow"
            width: parent.width
            live: true
            area: root.area
            pal: root.pal
            accent: root.accent
            words: root.layout === 0 || root.layout === 1
            suggestWords: root.layout === 0
        }
    }
}
