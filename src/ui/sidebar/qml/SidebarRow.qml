import QtQuick
import Wren.Kit

// One mailbox row: icon or account disc, title (and subtitle), count and chevron. A click opens the
// row's mailbox; dropped plain text (message ids, one per line) goes to the row's drop action. The
// row never reads a dropped URL.
Item {
    id: root
    property var pal
    property string key
    property string title
    property string subtitle
    property string icon
    property var iconColor
    property string countText
    property var countColor
    property bool selected
    property string chevron
    property string chevronHelp
    property int indent
    property bool middleTruncate
    property bool quietChevron
    property bool strongTitle
    property string tooltip
    property string menu
    property string accountID
    property int tint
    property string provider
    property real avatarSize
    signal clicked()
    // After `clicked` when Return, Enter or Space chose the row.
    signal keyChosen()
    signal chevronClicked()
    signal dropped(var texts)
    signal menuRequested(Item at)

    readonly property bool hover: area.containsMouse
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: subtitle === "" ? title : title + ", " + subtitle
    Accessible.description: countText
    Accessible.selected: selected
    Accessible.onPressAction: clicked()
    Keys.onSpacePressed: { clicked(); keyChosen() }
    Keys.onReturnPressed: { clicked(); keyChosen() }
    Keys.onEnterPressed: { clicked(); keyChosen() }
    Keys.onMenuPressed: menuRequested(root)
    property bool dropTarget: false
    readonly property bool chevronShown: chevron !== "" && (!quietChevron || chevron === "up" || hover)

    SidebarRowHighlight {
        anchors.fill: parent
        pal: root.pal
        // The selected state is the column's gliding highlight.
        on: root.dropTarget
        hover: root.hover && !root.selected
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 1.5
        border.color: Qt.rgba(63 / 255, 134 / 255, 247 / 255, root.dropTarget ? 0.6 : 0)
        Behavior on border.color { ColorAnimation { duration: 140; easing.type: Easing.OutQuad } }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                root.menuRequested(root)
            else
                root.clicked()
        }
        onPressAndHold: root.menuRequested(root)
    }
    FocusRing { cornerRadius: 8; anchors.margins: -1 }
    DropArea {
        anchors.fill: parent
        onEntered: drag => {
            root.dropTarget = drag.hasText
            drag.accepted = drag.hasText
        }
        onExited: root.dropTarget = false
        onDropped: drop => {
            root.dropTarget = false
            if (drop.hasText)
                root.dropped([drop.text])
            drop.accept(Qt.CopyAction)
        }
    }

    Item {
        id: picture
        x: 14 * root.indent + 8.5
        width: root.accountID !== "" && root.avatarSize > 0 ? 26 : 18
        height: parent.height
        Icon {
            visible: root.avatarSize <= 0
            anchors.centerIn: parent
            width: 16; height: 16; size: 16
            weight: 1
            name: root.icon
            color: root.iconColor !== undefined ? root.iconColor : root.pal.frameText
        }
        AccountAvatar {
            visible: root.avatarSize > 0
            anchors.centerIn: parent
            pal: root.pal
            tint: root.tint
            provider: root.provider
            size: root.avatarSize
        }
    }
    Column {
        anchors.left: picture.right
        anchors.leftMargin: 10
        anchors.right: trailing.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: root.strongTitle ? Font.DemiBold : root.selected ? Font.Medium : Font.Normal
            color: root.pal.frameText
            elide: root.middleTruncate ? Text.ElideMiddle : Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            visible: root.subtitle !== ""
            width: parent.width
            text: root.subtitle
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: root.pal.frameMuted
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 8.5
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Text {
            visible: root.countText !== "" && root.countColor === undefined
            anchors.verticalCenter: parent.verticalCenter
            text: root.countText
            textFormat: Text.PlainText
            font.family: "Noto Sans" // tabular digits
            font.pixelSize: 12
            color: root.pal.frameMuted
        }
        Rectangle {
            visible: root.countText !== "" && root.countColor !== undefined
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(20, badgeText.implicitWidth + 12)
            height: 18
            radius: height / 2
            color: root.countColor !== undefined ? root.countColor : "transparent"
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: root.countText
                textFormat: Text.PlainText
                font.family: "Noto Sans"
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: "white"
            }
        }
        Item {
            visible: root.chevronShown
            width: 16; height: 24
            Accessible.role: Accessible.Button
            Accessible.onPressAction: root.chevronClicked()
            anchors.verticalCenter: parent.verticalCenter
            Icon {
                anchors.centerIn: parent
                width: 13; height: 13; size: 13
                weight: 1
                name: "arrow-down-01"
                color: root.pal.frameMuted
                rotation: root.chevron === "up" ? 180 : 0
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.chevronClicked()
            }
            OptionalHelp { text: root.chevronHelp; pal: root.pal }
        }
    }
    OptionalHelp {
        text: root.tooltip
        pal: root.pal
    }
}
