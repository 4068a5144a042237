import QtQuick
import QtQuick.Controls
import Wren.Kit
import Wren.Panels

// The activity card's content: the header with the face switch and "Clear", then the log (or the
// empty note) or the shortcut list, scrolling past 460. Escape anywhere in it closes the card.
FocusScope {
    id: root
    required property ActivityModel activity
    property var pal: Kit.light
    readonly property color errorRed: Qt.rgba(239 / 255, 68 / 255, 68 / 255, 1)

    objectName: "activityPanel"
    focus: true
    Keys.onEscapePressed: root.activity.close()

    Item {
        id: header
        width: parent.width
        height: 44
        Text {
            objectName: "activityTitle"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: root.activity.title
            textFormat: Text.PlainText
            font.pointSize: 14 * 0.75
            font.weight: Font.DemiBold
            color: root.pal.text
        }
        Row {
            x: parent.width - 16 - width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Item {
                id: faceSwitch
                objectName: "faceSwitch"
                width: 20; height: 20
                anchors.verticalCenter: parent.verticalCenter
                focus: true
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: root.activity.switchTip
                Keys.onSpacePressed: root.activity.toggleFace()
                Keys.onReturnPressed: root.activity.toggleFace()
                Keys.onEnterPressed: root.activity.toggleFace()
                Icon {
                    anchors.centerIn: parent
                    width: 15; height: 15; size: 15
                    weight: 1
                    name: root.activity.switchIcon
                    color: root.pal.text2
                }
                MouseArea { anchors.fill: parent; onClicked: root.activity.toggleFace() }
                OptionalHelp { text: root.activity.switchTip; pal: root.pal }
                FocusRing { cornerRadius: 5 }
            }
            PlainTextButton {
                objectName: "clearButton"
                visible: root.activity.showsClear
                anchors.verticalCenter: parent.verticalCenter
                text: "Clear"
                pixelSize: 12
                color: root.pal.text3
                onClicked: root.activity.clear()
            }
        }
    }
    Hairline { id: line; y: header.height; width: parent.width; pal: root.pal }

    Flickable {
        id: scroller
        objectName: "activityList"
        y: line.y + line.height
        width: parent.width
        height: Math.min(460, parent.height - y)
        contentHeight: stack.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        FocusScroller { flickable: scroller }

        Column {
            id: stack
            width: scroller.width
            topPadding: 6; bottomPadding: 6

            Repeater {
                model: root.activity.showShortcuts ? root.activity.shortcuts : []
                delegate: Item {
                    required property var modelData
                    objectName: "shortcutRow"
                    width: stack.width
                    height: 30
                    Item {
                        x: 16
                        width: 20; height: parent.height
                        Icon {
                            anchors.centerIn: parent
                            width: 14; height: 14; size: 14
                            weight: 1
                            name: modelData.icon
                            color: root.pal.text3
                        }
                    }
                    Text {
                        x: 16 + 20 + 8
                        width: Math.max(0, key.x - 8 - x)
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pointSize: 12.5 * 0.75
                        color: root.pal.text
                    }
                    Keycap {
                        id: key
                        x: parent.width - 16 - width
                        anchors.verticalCenter: parent.verticalCenter
                        pal: root.pal
                        text: modelData.keys
                        keyHeight: 18
                        fontSize: 10.5
                        textColor: root.pal.text3
                    }
                }
            }

            Column {
                objectName: "emptyLog"
                visible: !root.activity.showShortcuts && root.activity.count === 0
                width: stack.width
                topPadding: 40; bottomPadding: 40
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 24; height: 24; size: 24
                    weight: 1
                    name: "notification-01"
                    color: root.pal.text3
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Nothing yet"
                    font.pointSize: 13 * 0.75
                    font.weight: Font.Medium
                    color: root.pal.text2
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Sent mail, Send Later, unsubscribes and AI work show here."
                    font.pointSize: 11.5 * 0.75
                    color: root.pal.text3
                }
            }

            Repeater {
                model: root.activity.showShortcuts ? null : root.activity
                delegate: ActivityRow {
                    width: stack.width
                    pal: root.pal
                    errorRed: root.errorRed
                    onChosen: (position) => root.activity.choose(position)
                }
            }
        }
    }
}
