import QtQuick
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
    // 1 in edit mode: the check boxes slide in from the leading edge with the edit switch's spring and
    // push the avatars aside.
    property real edit: editMode ? 1 : 0
    Behavior on edit { NumberAnimation { duration: Kit.springMs(0.2, 0.85); easing: Kit.springEasing(0.2, 0.85) } }
    readonly property color amber: "#f59e0b"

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

    // Background, shared by both layouts: the hover or unread fill, and over it the opaque selection,
    // each fading at its own pace.
    Rectangle {
        objectName: "rowBackground"
        x: 6; y: 1
        width: parent.width - 12; height: parent.height - 2
        radius: 9
        color: row.hover ? row.pal.hover
             : row.background === "unread" ? (row.pal.isDark ? Qt.rgba(1, 1, 1, 0.035)
                                                            : Qt.rgba(row.barColor.r, row.barColor.g, row.barColor.b, 0.035))
             : "transparent"
        Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutQuad } }
        Rectangle {
            objectName: "rowSelection"
            anchors.fill: parent
            radius: parent.radius
            color: row.pal.selection
            visible: opacity > 0
            opacity: row.background === "selection" ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
        }
    }

    // Hover is tracked on the row itself, so the pointer resting on one of the row's own buttons still
    // counts as over the row (an area beside them would lose it and fade the buttons out under it).
    HoverHandler {
        id: pointer
        onPointChanged: if (hovered && !row.hover && !row.scrolling) row.hover = true
        onHoveredChanged: if (!hovered) row.hover = false
    }
    MouseArea {
        id: area
        objectName: "rowArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        pressAndHoldInterval: 500
        onPositionChanged: mouse => {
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
        readonly property real avatarX: 20 + row.edit * (14 + 22 + 8 - 20)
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
        EditCheck {
            objectName: "checkbox"
            visible: row.edit > 0
            x: 14 - (1 - row.edit) * (14 + 22)
            // Centred on the avatar: the symbol's own 17-point top space does the same for its glyph.
            y: (row.compact ? 16 + 10 : 13 + 13) - height / 2
            opacity: Math.min(1, row.edit)
            size: 16
            checked: row.selected
            onColor: row.card.highlightColor
            offColor: row.pal.text3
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
            // Line 1: sender and count at the leading end, the marks and the date at the trailing end.
            Item {
                width: parent.width
                height: 17 * row.s
                Text {
                    id: senderText
                    objectName: "sender"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, Math.min(implicitWidth, parent.width - marks.width - 4
                                                - (countText.visible ? countText.width + 5 : 0) - 5))
                    text: row.sender
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: 13 * row.s * 0.75
                    font.weight: row.unread ? Font.DemiBold : Font.Normal
                    color: row.pal.text
                }
                Text {
                    id: countText
                    visible: row.count >= 2
                    x: senderText.width + 5
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.count
                    textFormat: Text.PlainText
                    font.pointSize: 11.5 * 0.75
                    font.weight: Font.Medium
                    color: row.pal.text3
                }
                Row {
                    id: marks
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Icon {
                        visible: row.pinned
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11; height: 11; size: 11
                        name: "pin"
                        color: "#f97316"
                    }
                    Icon {
                        objectName: "starButton"
                        visible: row.flagged
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10; height: 10; size: 10
                        symbol: true
                        name: "star.fill"
                        color: row.amber
                        Accessible.role: Accessible.Button
                        Accessible.name: "Unstar"
                        Accessible.onPressAction: row.card.unstar(row.messageID)
                        MouseArea { anchors.fill: parent; anchors.margins: -3; onClicked: row.card.unstar(row.messageID) }
                        LazyHelp { text: parent.Accessible.name; pal: row.pal }
                    }
                    Icon {
                        visible: row.snoozed
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11; height: 11; size: 11
                        name: "alarm-clock"
                        color: row.amber
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.date
                        textFormat: Text.PlainText
                        font.pointSize: 12 * row.s * 0.75
                        font.family: "Noto Sans" // tabular digits
                        color: row.pal.text3
                    }
                }
            }
            Item { width: 1; height: row.compact ? 2 : 3 }
            // Line 2: the chips at their natural widths, then the subject in what is left.
            Item {
                width: parent.width
                height: 17 * row.s
                Row {
                    id: chipRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Repeater {
                        model: row.chips
                        delegate: RowChip {
                            required property var modelData
                            pal: row.pal
                            chip: modelData
                        }
                    }
                }
                Text {
                    objectName: "subject"
                    x: row.chips.length > 0 ? chipRow.width + 5 : 0
                    width: Math.max(0, parent.width - x)
                    anchors.verticalCenter: parent.verticalCenter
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
            // Line 3: the code chip or the excerpt, then the account tag at the trailing end.
            Item {
                visible: !row.compact
                width: parent.width
                height: 16 * row.s
                CodeChip {
                    visible: row.code !== "" || row.link !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    card: row.card
                    pal: row.pal
                    messageID: row.messageID
                    code: row.code
                    hasLink: row.link !== ""
                }
                Text {
                    objectName: "preview"
                    visible: row.code === "" && row.link === ""
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, parent.width - (tag.visible ? tag.width + 8 : 0))
                    text: row.preview
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: 12 * row.s * 0.75
                    color: row.pal.text2
                }
                AccountTag {
                    id: tag
                    visible: row.accountTag !== undefined
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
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
            x: 20 - 12 * row.edit + standard.avatarSize + 12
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
        // Leading items at their fixed widths, the subject in the middle, the trailing group at its
        // natural size.
        Row {
            id: leading
            x: 20
            height: parent.height
            // The check box and the space after it open from nothing.
            Item {
                visible: row.edit > 0
                width: row.edit * (22 + 8)
                height: parent.height
                EditCheck {
                    x: parent.width - 22 - 8
                    anchors.verticalCenter: parent.verticalCenter
                    opacity: Math.min(1, row.edit)
                    size: 15
                    checked: row.selected
                    onColor: row.card.highlightColor
                    offColor: row.pal.text3
                }
            }
            Avatar {
                anchors.verticalCenter: parent.verticalCenter
                pal: row.pal
                name: row.fromName
                email: row.fromEmail
                size: 22
                unreadDot: row.unread && !row.editMode
            }
            Item { width: 12; height: 1 }
            Item {
                width: Math.min(row.s, 1.15) * 190
                height: parent.height
                Text {
                    id: wideSender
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
                    x: wideSender.width + 4
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.count
                    textFormat: Text.PlainText
                    font.pointSize: 11.5 * 0.75
                    font.weight: Font.Medium
                    color: row.pal.text3
                }
            }
            Repeater {
                model: row.wideChips
                delegate: Item {
                    required property var modelData
                    width: wideChip.width + 6
                    height: parent.height
                    RowChip {
                        id: wideChip
                        anchors.verticalCenter: parent.verticalCenter
                        width: implicitWidth
                        pal: row.pal
                        chip: parent.modelData
                    }
                }
            }
            Item {
                visible: row.code !== ""
                width: wideCode.width + 6
                height: parent.height
                CodeChip {
                    id: wideCode
                    anchors.verticalCenter: parent.verticalCenter
                    card: row.card
                    pal: row.pal
                    messageID: row.messageID
                    code: row.code
                }
            }
        }
        Item {
            x: leading.x + leading.width
            width: Math.max(0, trailing.x - x - 8)
            height: parent.height
            clip: true
            Text {
                id: wideSubject
                anchors.verticalCenter: parent.verticalCenter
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
                x: wideSubject.width
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, parent.width - wideSubject.width)
                text: "  —  " + row.preview
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: 13 * row.s * 0.75
                color: row.pal.text3
            }
        }
        Item {
            id: trailing
            x: parent.width - 18 - width
            width: Math.max(details.implicitWidth, hoverButtons.implicitWidth)
            height: parent.height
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
        Rectangle {
            visible: row.separator && !row.selected && !row.hover
            x: 20; width: row.width - 40
            y: row.height - 1
            height: 1
            color: row.pal.hair
        }
    }
}
