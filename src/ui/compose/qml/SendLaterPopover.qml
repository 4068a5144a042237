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
                                    function go() { root.control.stepPage(stepButton.modelData.step) }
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
                        year: root.control.pageYear
                        month: root.control.pageMonth - 1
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
                            // A day before today is drawn disabled and takes no click.
                            enabled: offered
                            Text {
                                anchors.centerIn: parent
                                visible: dayCell.inMonth
                                text: dayCell.day
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: dayCell.chosen ? "white" : dayCell.offered ? root.pal.text : root.pal.text3
                                opacity: dayCell.offered ? 1 : 0.45
                                font.strikeout: !dayCell.offered
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.control.pickDay(dayCell.year, dayCell.month + 1, dayCell.day)
                            }
                        }
                    }
                }
                // The clock: hours and minutes.
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    // A wheel of numbers, the chosen one in the band across its middle: a click on a number
                    // chooses it, the mouse wheel and Up and Down turn it a row, a drag as many rows as
                    // it went.
                    component ClockWheel: Item {
                        id: wheel
                        property int value
                        property int count
                        readonly property real rowHeight: 30
                        signal stepped(int rows)
                        width: 40; height: 150
                        activeFocusOnTab: true
                        Keys.onUpPressed: stepped(-1)
                        Keys.onDownPressed: stepped(1)
                        Rectangle {
                            anchors.centerIn: parent
                            width: parent.width; height: 26
                            radius: 6
                            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.12)
                        }
                        Repeater {
                            model: 5
                            delegate: Text {
                                required property int index
                                readonly property int offset: index - 2
                                readonly property int shown: (wheel.value + offset + wheel.count) % wheel.count
                                width: wheel.width
                                height: wheel.rowHeight
                                y: (wheel.height - height) / 2 + offset * wheel.rowHeight
                                text: (shown < 10 ? "0" : "") + shown
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: 14
                                color: offset === 0 ? root.pal.text : root.pal.text3
                                opacity: 1 - Math.abs(offset) / 3
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            property real pressY
                            property int dragged
                            // Mouse wheel angle not yet turned into rows.
                            property real turned
                            onPressed: (mouse) => {
                                wheel.forceActiveFocus()
                                pressY = mouse.y
                                dragged = 0
                            }
                            onPositionChanged: (mouse) => {
                                const rows = Math.round((pressY - mouse.y) / wheel.rowHeight)
                                if (rows !== dragged) {
                                    wheel.stepped(rows - dragged)
                                    dragged = rows
                                }
                            }
                            onClicked: (mouse) => {
                                if (dragged === 0)
                                    wheel.stepped(Math.round((mouse.y - wheel.height / 2) / wheel.rowHeight))
                            }
                            onWheel: (event) => {
                                turned += event.angleDelta.y
                                const rows = Math.trunc(turned / 120)
                                if (rows !== 0) {
                                    turned -= rows * 120
                                    wheel.stepped(-rows)
                                }
                            }
                        }
                        FocusRing { cornerRadius: 6 }
                    }
                    ClockWheel {
                        objectName: "sendLaterHour"
                        count: 24
                        value: root.control.customHour
                        Accessible.name: "Hour"
                        onStepped: (rows) => root.control.stepHour(rows)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: ":"
                        font.pixelSize: 14
                        color: root.pal.text
                    }
                    ClockWheel {
                        objectName: "sendLaterMinute"
                        count: 60
                        value: root.control.customMinute
                        Accessible.name: "Minute"
                        onStepped: (rows) => root.control.stepMinute(rows)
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
