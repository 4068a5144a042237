import QtQuick
import Wren.Kit
import Wren.Tour

// The fifth page: the smart inbox's tabs or one list, and the four tabs it would use.
SetupPage {
    id: root
    required property TourController tour

    readonly property size card: tour.choiceCard(TourController.Inbox, width, height)
    readonly property bool on: tour.smartInbox

    objectName: "inboxPage"
    title: "Sort your inbox into tabs?"
    text: "Wrenfield can put mail from people in one tab and updates, offers and social mail in their own, or keep it all in one list."

    Column {
        spacing: root.compact ? 16 : 22
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14
            Repeater {
                model: [{ tabs: true, title: "Split into tabs", detail: "People first, the rest a click away" },
                        { tabs: false, title: "One inbox", detail: "Everything together, newest first" }]
                ChoiceCard {
                    required property var modelData
                    objectName: "inbox-" + modelData.title
                    title: modelData.title
                    detail: modelData.detail
                    pictureWidth: root.card.width
                    pictureHeight: root.card.height
                    selected: root.on === modelData.tabs
                    dark: root.dark
                    accent: root.tour.accent
                    onChosen: root.tour.chooseSmartInbox(modelData.tabs)
                    InboxSketch { anchors.fill: parent; tabs: modelData.tabs; dark: root.dark }
                }
            }
        }
        Column {
            objectName: "inboxTabs"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            opacity: root.on ? 1 : 0.35
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Your tabs"
                textFormat: Text.PlainText
                font.pointSize: 11 * 0.75
                font.weight: Font.Medium
                color: root.ink.secondary
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                Repeater {
                    model: [{ title: "Primary", icon: "user", tint: "#0A84FF" },
                            { title: "Updates", icon: "notification-01", tint: "#BF5AF2" },
                            { title: "Promotions", icon: "tag-01", tint: "#FF375F" },
                            { title: "Social", icon: "user-group", tint: "#30D158" }]
                    Rectangle {
                        required property var modelData
                        width: chip.implicitWidth + 18
                        height: 24
                        radius: 12
                        color: root.ink.chip
                        Row {
                            id: chip
                            anchors.centerIn: parent
                            spacing: 5
                            Icon { anchors.verticalCenter: parent.verticalCenter; name: modelData.icon; size: 11; weight: 1; filled: true; color: modelData.tint }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.title
                                textFormat: Text.PlainText
                                font.pointSize: 11.5 * 0.75
                                font.weight: Font.Medium
                                color: root.ink.primary
                            }
                        }
                    }
                }
            }
        }
    }
}
