import QtQuick
import QtQuick.Layouts
import Wren.Kit

// One row of the message list, in the wide layout's single line or as the stacked standard row. What it
// shows comes from the row model; what the user does goes up as signals or to the pane's model.
Item {
    id: row
    required property int index
    required property string messageID
    required property bool selected
    required property bool separator
    required property string subject
    required property string sender
    required property string preview
    required property string date
    required property bool unread
    required property int count
    required property bool flagged
    required property bool pinned
    required property bool snoozed
    required property var chips
    required property var wideChips
    required property var accountTag
    required property var bar
    required property string background
    required property string code
    required property string link
    required property string fromName
    required property string fromEmail
    required property bool seen
    required property bool needsReply
    required property bool attachments
    required property color barColor

    property var card
    property var pal: Kit.light
    property bool editMode: false
    property bool wide: false
    property bool compact: false
    property bool scrolling: false
    property real s: 1
    // The text scale held within 0.95 to 1.12, for the row heights.
    readonly property real c: Math.min(Math.max(s, 0.95), 1.12)
    // The pointer is over the row; not taken while the list scrolls, dropped when scrolling starts.
    property bool hover: false
    readonly property bool showActions: hover && !editMode
    readonly property color amber: Qt.rgb(245 / 255, 158 / 255, 11 / 255)

    signal clicked(int modifiers)
    signal contextMenuRequested(real x, real y)
    signal dragStarted()

    objectName: "row:" + messageID
    height: wide ? 42 * c : compact ? 54 : 80 * c
    onScrollingChanged: if (scrolling) hover = false
    onMessageIDChanged: hover = false
    Accessible.role: Accessible.Button
    Accessible.name: sender + ", " + subject
    Accessible.onPressAction: clicked(Qt.NoModifier)

    // Background, shared by both layouts.
    Rectangle {
        objectName: "rowBackground"
        x: 6; y: 1
        width: parent.width - 12; height: parent.height - 2
        radius: 9
        color: row.background === "selection" ? row.pal.selection
             : row.hover ? row.pal.hover
             : row.background === "unread" ? (row.pal.isDark ? Qt.rgba(1, 1, 1, 0.035)
                                                            : Qt.rgba(row.barColor.r, row.barColor.g, row.barColor.b, 0.035))
             : "transparent"
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutQuad } }
    }

    MouseArea {
        id: area
        objectName: "rowArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        pressAndHoldInterval: 500
        onPositionChanged: mouse => {
            if (!row.hover && !row.scrolling)
                row.hover = true
            if (pressed && (pressedButtons & Qt.LeftButton) && !dragSent
                    && Math.abs(mouse.x - pressX) + Math.abs(mouse.y - pressY) > 6) {
                dragSent = true
                row.dragStarted()
            }
        }
        // One drag per press, however far the pointer moves before it starts.
        property bool dragSent: false
        property real pressX: 0
        property real pressY: 0
        onPressed: mouse => { pressX = mouse.x; pressY = mouse.y; dragSent = false }
        onExited: row.hover = false
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                row.contextMenuRequested(mouse.x, mouse.y)
            else
                row.clicked(mouse.modifiers)
        }
        onPressAndHold: mouse => row.contextMenuRequested(mouse.x, mouse.y)
    }

    // ---- standard row --------------------------------------------------------------------
    Item {
        id: standard
        visible: !row.wide
        anchors.fill: parent
        readonly property real avatarSize: row.compact ? 20 : 26
        readonly property real avatarX: row.editMode ? 14 + 22 + 8 : 20
        readonly property real textX: avatarX + avatarSize + 12

        // The account bar.
        Rectangle {
            objectName: "accountBar"
            visible: !row.wide && row.bar.shown
            x: 9
            width: row.bar.emphasised ? 3.5 : 3
            height: row.bar.emphasised ? 52 * row.s : 26 * row.s
            anchors.verticalCenter: parent.verticalCenter
            radius: width / 2
            color: row.bar.color !== undefined ? row.bar.color : "transparent"
            Behavior on height { SpringAnimation { spring: Kit.spring(0.2, 0.85).spring; damping: Kit.spring(0.2, 0.85).damping; epsilon: 0.25 } }
            LazyHelp { text: row.bar.tooltip !== undefined ? row.bar.tooltip : ""; pal: row.pal }
        }
        Icon {
            objectName: "checkbox"
            visible: row.editMode
            x: 14; y: 17
            width: 22; height: 22; size: 16
            symbol: true
            name: row.selected ? "checkmark.circle.fill" : "circle"
            color: row.selected ? row.card.highlightColor : row.pal.text3
        }
        Avatar {
            x: standard.avatarX
            y: row.compact ? 16 : 13
            pal: row.pal
            name: row.fromName
            email: row.fromEmail
            size: standard.avatarSize
            unreadDot: row.unread && !row.editMode
        }
        Column {
            x: standard.textX
            y: row.compact ? 9 : 12
            width: row.width - x - 20
            RowLayout {
                width: parent.width
                height: 17 * row.s
                spacing: 5
                Text {
                    objectName: "sender"
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: row.sender
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: 13 * row.s * 0.75
                    font.weight: row.unread ? Font.DemiBold : Font.Normal
                    color: row.pal.text
                }
                Text {
                    visible: row.count >= 2
                    text: row.count
                    textFormat: Text.PlainText
                    font.pointSize: 11.5 * 0.75
                    font.weight: Font.Medium
                    color: row.pal.text3
                }
                Item { Layout.fillWidth: true }
                Icon {
                    visible: row.pinned
                    Layout.preferredWidth: 11; Layout.preferredHeight: 11
                    size: 11
                    name: "pin"
                    color: Qt.rgb(249 / 255, 115 / 255, 22 / 255)
                }
                Icon {
                    objectName: "starButton"
                    visible: row.flagged
                    Layout.preferredWidth: 10; Layout.preferredHeight: 10
                    size: 10
                    symbol: true
                    name: "star.fill"
                    color: row.amber
                    MouseArea { anchors.fill: parent; anchors.margins: -3; onClicked: row.card.unstar(row.messageID) }
                    LazyHelp { text: "Unstar"; pal: row.pal }
                }
                Icon {
                    visible: row.snoozed
                    Layout.preferredWidth: 11; Layout.preferredHeight: 11
                    size: 11
                    name: "alarm-clock"
                    color: row.amber
                }
                Text {
                    text: row.date
                    textFormat: Text.PlainText
                    font.pointSize: 12 * row.s * 0.75
                    font.family: "Noto Sans" // tabular digits
                    color: row.pal.text3
                }
            }
            Item { width: 1; height: row.compact ? 2 : 3 }
            RowLayout {
                width: parent.width
                height: 17 * row.s
                spacing: 0
                Repeater {
                    model: row.chips
                    delegate: RowChip {
                        required property var modelData
                        Layout.rightMargin: 5
                        pal: row.pal
                        chip: modelData
                    }
                }
                Text {
                    objectName: "subject"
                    Layout.fillWidth: true
                    text: row.subject
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: 13 * row.s * 0.75
                    font.weight: row.unread ? Font.Medium : Font.Normal
                    color: row.pal.text
                }
            }
            Item { width: 1; height: 3; visible: !row.compact }
            RowLayout {
                visible: !row.compact
                width: parent.width
                height: 16 * row.s
                spacing: 8
                CodeChip {
                    visible: row.code !== "" || row.link !== ""
                    card: row.card
                    pal: row.pal
                    messageID: row.messageID
                    code: row.code
                    hasLink: row.link !== ""
                }
                Text {
                    objectName: "preview"
                    visible: row.code === "" && row.link === ""
                    Layout.fillWidth: true
                    text: row.preview
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: 12 * row.s * 0.75
                    color: row.pal.text2
                }
                Item { Layout.fillWidth: true; visible: row.code !== "" || row.link !== "" }
                AccountTag {
                    visible: row.accountTag !== undefined
                    tag: row.accountTag
                    s: row.s
                    pal: row.pal
                    withHelp: true
                }
            }
        }
        Item {
            objectName: "hoverActions"
            visible: opacity > 0
            opacity: row.showActions && !row.wide ? 1 : 0
            scale: row.showActions ? 1 : 0.94
            transformOrigin: Item.Right
            x: row.width - 14 - width
            y: row.compact ? 13 : 46
            width: 84; height: 28
            Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
            Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutQuad } }
            SoftShadow { blur: 6; cornerRadius: 14; strength: row.pal.isDark ? 0.4 : 0.12; offsetY: 2 }
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: row.pal.card
                border.width: 1
                border.color: row.pal.outline
            }
            Row {
                HoverButton {
                    objectName: "hoverRead"
                    pal: row.pal
                    icon: row.seen ? "mail-01" : "mail-open-01"
                    help: row.seen ? "Mark as Unread" : "Mark as Read"
                    onClicked: row.card.toggleRead(row.messageID)
                }
                HoverButton {
                    objectName: "hoverNeedsReply"
                    pal: row.pal
                    icon: row.needsReply ? "tick-02" : "mail-reply-01"
                    help: row.needsReply ? "Done" : "Needs Reply"
                    onClicked: row.card.toggleNeedsReply(row.messageID)
                }
                HoverButton {
                    objectName: "hoverDelete"
                    pal: row.pal
                    icon: "delete-02"
                    help: "Delete"
                    onClicked: row.card.trashMessage(row.messageID)
                }
            }
        }
        Rectangle {
            visible: row.separator && !row.selected && !row.hover
            x: (row.editMode ? 8 : 20) + standard.avatarSize + 12
            width: row.width - x - 20
            y: row.height - 1
            height: 1
            color: row.pal.hair
        }
    }

    // ---- wide row ------------------------------------------------------------------------
    Item {
        id: wideRow
        visible: row.wide
        anchors.fill: parent

        Rectangle {
            visible: row.bar.wideShown === true
            x: 9; width: 3; height: 18; radius: 1.5
            anchors.verticalCenter: parent.verticalCenter
            color: row.bar.color !== undefined ? row.bar.color : "transparent"
        }
        RowLayout {
            x: 20
            width: parent.width - 20 - 18
            height: parent.height
            spacing: 0
            Icon {
                visible: row.editMode
                Layout.preferredWidth: 22; Layout.preferredHeight: 22
                Layout.rightMargin: 8
                size: 15
                symbol: true
                name: row.selected ? "checkmark.circle.fill" : "circle"
                color: row.selected ? row.card.highlightColor : row.pal.text3
            }
            Avatar {
                Layout.rightMargin: 12
                pal: row.pal
                name: row.fromName
                email: row.fromEmail
                size: 22
                unreadDot: row.unread && !row.editMode
            }
            Item {
                Layout.preferredWidth: Math.min(row.s, 1.15) * 190
                Layout.fillHeight: true
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 4
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width - (wideCount.visible ? wideCount.width + 4 : 0))
                        text: row.sender
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pointSize: 13 * row.s * 0.75
                        font.weight: row.unread ? Font.DemiBold : Font.Normal
                        color: row.pal.text
                    }
                    Text {
                        id: wideCount
                        visible: row.count >= 2
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.count
                        textFormat: Text.PlainText
                        font.pointSize: 11.5 * 0.75
                        font.weight: Font.Medium
                        color: row.pal.text3
                    }
                }
            }
            Repeater {
                model: row.wideChips
                delegate: RowChip {
                    required property var modelData
                    Layout.rightMargin: 6
                    pal: row.pal
                    chip: modelData
                }
            }
            CodeChip {
                visible: row.code !== ""
                Layout.rightMargin: 6
                card: row.card
                pal: row.pal
                messageID: row.messageID
                code: row.code
            }
            Row {
                Layout.fillWidth: true
                clip: true
                Text {
                    id: wideSubject
                    width: Math.min(implicitWidth, parent.width)
                    text: row.subject !== "" ? row.subject : "(No subject)"
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pointSize: 13 * row.s * 0.75
                    font.weight: row.unread ? Font.DemiBold : Font.Normal
                    color: row.pal.text
                }
                Text {
                    visible: row.preview.trim() !== "" && width > 0
                    width: Math.max(0, parent.width - wideSubject.width)
                    text: "  —  " + row.preview
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pointSize: 13 * row.s * 0.75
                    color: row.pal.text3
                }
            }
            Item {
                Layout.preferredWidth: Math.max(details.implicitWidth, hoverButtons.implicitWidth)
                Layout.fillHeight: true
                Row {
                    id: details
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    opacity: row.showActions ? 0 : 1
                    Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
                    Icon {
                        visible: row.flagged
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10; height: 10; size: 10
                        symbol: true
                        name: "star.fill"
                        color: row.amber
                    }
                    Icon {
                        visible: row.attachments
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12; height: 12; size: 12
                        name: "attachment-02"
                        color: row.pal.text3
                    }
                    AccountTag {
                        visible: row.accountTag !== undefined && row.bar.wideShown === true
                        anchors.verticalCenter: parent.verticalCenter
                        tag: row.accountTag
                        s: row.s
                        pal: row.pal
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(64, implicitWidth)
                        horizontalAlignment: Text.AlignRight
                        text: row.date
                        textFormat: Text.PlainText
                        font.pointSize: 12 * row.s * 0.75
                        font.family: "Noto Sans" // tabular digits
                        font.weight: row.unread ? Font.DemiBold : Font.Normal
                        color: row.unread ? row.pal.text : row.pal.text3
                    }
                }
                Row {
                    id: hoverButtons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: opacity > 0
                    opacity: row.showActions && row.wide ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
                    HoverButton {
                        pal: row.pal; icon: "archive-03"; help: "Archive"
                        onClicked: row.card.archiveMessage(row.messageID)
                    }
                    HoverButton {
                        pal: row.pal
                        icon: row.seen ? "mail-01" : "mail-open-01"
                        help: row.seen ? "Mark as Unread" : "Mark as Read"
                        onClicked: row.card.toggleRead(row.messageID)
                    }
                    HoverButton {
                        pal: row.pal; icon: "alarm-clock"; help: "Snooze until tomorrow"
                        onClicked: row.card.snoozeUntilTomorrow(row.messageID)
                    }
                    HoverButton {
                        pal: row.pal; icon: "delete-02"; help: "Delete"
                        onClicked: row.card.trashMessage(row.messageID)
                    }
                }
            }
        }
        Rectangle {
            visible: row.separator && !row.selected && !row.hover
            x: 20; width: row.width - 40
            y: row.height - 1
            height: 1
            color: row.pal.hair
        }
    }
}
