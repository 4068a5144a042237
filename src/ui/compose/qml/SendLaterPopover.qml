import QtQuick
import QtQuick.Controls
import Wren.Kit
import Wren.Compose

// "At a Time…": a card over the send control with a month calendar and an hour and minute clock
// for the send time, and "Schedule". A click beside it or Escape closes it; the time chosen stays
// for the next opening.
Item {
    id: root
    required property SendControl control
    // The send control the card hangs above, right edges lined up.
    required property Item anchorItem
    property var pal: Kit.light
    readonly property color accent: Qt.rgba(0, 122 / 255, 1, 1)

    anchors.fill: parent
    z: 9
    visible: control.showSendLater
    onVisibleChanged: {
        if (!visible)
            return
        // Above the send control where it is now, right edges lined up.
        const corner = anchorItem.mapToItem(root, anchorItem.width, 0)
        card.x = corner.x - card.width
        card.y = corner.y - 8 - card.height
        grid.month = control.customMonth - 1
        grid.year = control.customYear
        card.forceActiveFocus()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: root.control.showSendLater = false
    }

    Rectangle {
        id: card
        objectName: "sendLaterPopover"
        width: content.implicitWidth + 32
        height: content.implicitHeight + 32
        radius: 12
        color: root.pal.card
        border.color: root.pal.hair
        focus: true
        Keys.onEscapePressed: root.control.showSendLater = false
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }

        Column {
            id: content
            x: 16; y: 16
            spacing: 12

            Text {
                text: "Send Later"
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: root.pal.text
            }
            Row {
                spacing: 16
                Column {
                    spacing: 6
                    // The month shown, and the steps to the months around it.
                    Item {
                        width: grid.width
                        height: 22
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Qt.locale().standaloneMonthName(grid.month) + " " + grid.year
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: root.pal.text
                        }
                        Row {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Repeater {
                                model: [{ name: "previousMonth", icon: "arrow-left-01", step: -1 },
                                        { name: "nextMonth", icon: "arrow-right-01", step: 1 }]
                                delegate: Item {
                                    id: stepButton
                                    required property var modelData
                                    objectName: modelData.name
                                    width: 22; height: 22
                                    activeFocusOnTab: true
                                    function go() {
                                        const months = grid.year * 12 + grid.month + stepButton.modelData.step
                                        grid.year = Math.floor(months / 12)
                                        grid.month = months % 12
                                    }
                                    Keys.onSpacePressed: go()
                                    Keys.onReturnPressed: go()
                                    Icon {
                                        anchors.centerIn: parent
                                        width: 14; height: 14; size: 14
                                        weight: 1
                                        name: stepButton.modelData.icon
                                        color: root.pal.text2
                                    }
                                    MouseArea { anchors.fill: parent; onClicked: stepButton.go() }
                                    FocusRing { cornerRadius: 11 }
                                }
                            }
                        }
                    }
                    DayOfWeekRow {
                        width: grid.width
                        locale: grid.locale
                        delegate: Text {
                            required property string shortName
                            text: shortName
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 11
                            color: root.pal.text3
                        }
                    }
                    MonthGrid {
                        id: grid
                        objectName: "sendLaterMonth"
                        width: 7 * 30
                        spacing: 0
                        delegate: Item {
                            id: dayCell
                            required property int day
                            required property int month
                            required property int year
                            readonly property bool inMonth: month === grid.month
                            readonly property bool offered: inMonth && root.control.dayOffered(year, month + 1, day)
                            readonly property bool chosen: inMonth && day === root.control.customDay
                                && month + 1 === root.control.customMonth && year === root.control.customYear
                            objectName: inMonth ? "day:" + day : ""
                            implicitWidth: 30
                            implicitHeight: 28
                            Rectangle {
                                anchors.centerIn: parent
                                width: 26; height: 26; radius: 13
                                visible: dayCell.chosen
                                color: root.accent
                            }
                            Text {
                                anchors.centerIn: parent
                                visible: dayCell.inMonth
                                text: dayCell.day
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: dayCell.chosen ? "white" : dayCell.offered ? root.pal.text : root.pal.text3
                            }
                            MouseArea {
                                anchors.fill: parent
                                enabled: dayCell.offered
                                onClicked: root.control.pick(dayCell.year, dayCell.month + 1, dayCell.day,
                                                             root.control.customHour, root.control.customMinute)
                            }
                        }
                    }
                }
                // The clock: hours and minutes.
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    component ClockWheel: Tumbler {
                        id: wheel
                        property int value
                        signal chosen(int value)
                        width: 40; height: 150
                        visibleItemCount: 5
                        currentIndex: value
                        onMovingChanged: if (!moving && currentIndex !== value) chosen(currentIndex)
                        Keys.onUpPressed: chosen((value + count - 1) % count)
                        Keys.onDownPressed: chosen((value + 1) % count)
                        delegate: Component {
                            Text {
                                required property int index
                                text: (index < 10 ? "0" : "") + index
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: 14
                                color: index === wheel.value ? root.pal.text : root.pal.text3
                                opacity: 1 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
                            }
                        }
                        Rectangle {
                            anchors.centerIn: parent
                            width: parent.width; height: 26
                            radius: 6
                            z: -1
                            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.12)
                        }
                        FocusRing { cornerRadius: 6 }
                    }
                    ClockWheel {
                        objectName: "sendLaterHour"
                        model: 24
                        value: root.control.customHour
                        onChosen: (hour) => root.control.pick(root.control.customYear, root.control.customMonth,
                                                              root.control.customDay, hour, root.control.customMinute)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: ":"
                        font.pixelSize: 14
                        color: root.pal.text
                    }
                    ClockWheel {
                        objectName: "sendLaterMinute"
                        model: 60
                        value: root.control.customMinute
                        onChosen: (minute) => root.control.pick(root.control.customYear, root.control.customMonth,
                                                                root.control.customDay, root.control.customHour, minute)
                    }
                }
            }
            Item {
                width: parent.width
                height: schedule.height
                ProminentButton {
                    id: schedule
                    objectName: "schedule"
                    anchors.right: parent.right
                    text: "Schedule"
                    color: root.accent
                    buttonHeight: 28
                    onClicked: root.control.schedule()
                    Keys.onReturnPressed: root.control.schedule()
                }
            }
        }
    }
}
