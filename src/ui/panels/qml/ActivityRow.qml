import QtQuick
import Wren.Kit

// One entry of the activity log: the kind's badge, the title, the detail when there is one and how
// long ago it was logged. An entry about a message takes a click, and Return or Space once focused.
Item {
    id: row
    required property int index
    required property string icon
    required property bool error
    required property string title
    required property string detail
    required property string when
    required property bool hasMessage
    property var pal: Kit.light
    property color errorRed
    signal chosen(int position)

    objectName: "activityRow"
    implicitHeight: Math.max(badge.height, lines.implicitHeight) + 18
    activeFocusOnTab: hasMessage
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onReturnPressed: row.chosen(row.index)
    Keys.onEnterPressed: row.chosen(row.index)
    Keys.onSpacePressed: row.chosen(row.index)

    MouseArea {
        anchors.fill: parent
        cursorShape: row.hasMessage ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: row.chosen(row.index)
    }
    Rectangle {
        id: badge
        objectName: "kindBadge"
        x: 14; y: 9
        width: 28; height: 28; radius: 14
        color: row.pal.pill
        Icon {
            anchors.centerIn: parent
            width: 14; height: 14; size: 14
            weight: 1
            name: row.icon
            color: row.error ? row.errorRed : row.pal.text2
        }
    }
    Column {
        id: lines
        x: badge.x + badge.width + 10
        y: 9
        width: row.width - 14 - x
        spacing: 2
        Text {
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pointSize: 12.5 * 0.75
            font.weight: Font.Medium
            color: row.pal.text
        }
        Text {
            visible: row.detail !== ""
            width: parent.width
            text: row.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pointSize: 11.5 * 0.75
            color: row.pal.text2
        }
        Text {
            text: row.when
            textFormat: Text.PlainText
            font.pointSize: 10.5 * 0.75
            color: row.pal.text3
        }
    }
    FocusRing { cornerRadius: 8 }
}
