import QtQuick
import Wren.Kit

// One palette row: a command, a found message, a person or the list's search. Hovering highlights
// it; a click runs it. Message texts stay plain text.
Item {
    id: row
    required property int index
    required property int kind
    required property string icon
    required property string title
    required property string shortcut
    required property string name
    required property string email
    required property string date
    required property string subject
    required property bool unread
    property var pal: Kit.light
    property color searchBlue
    property bool highlighted: false
    signal hovered()
    signal chosen()
    Accessible.role: Accessible.ListItem
    Accessible.name: isMessage ? name + ", " + subject : isPerson ? name + ", " + email : title
    Accessible.selected: highlighted
    Accessible.onPressAction: chosen()

    // PaletteModel::Row::Kind
    readonly property bool isCommand: kind === 0
    readonly property bool isMessage: kind === 1
    readonly property bool isPerson: kind === 2
    readonly property bool isSearch: kind === 3

    height: 33
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: row.highlighted ? row.pal.selection : "transparent"
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onEntered: row.hovered()
        onClicked: row.chosen()
    }

    Item {
        id: lead
        x: 12
        width: 22; height: 22
        anchors.verticalCenter: parent.verticalCenter
        Icon {
            visible: row.isCommand || row.isSearch
            anchors.centerIn: parent
            width: 17; height: 17; size: 17
            weight: 1
            name: row.icon
            color: row.isSearch ? row.searchBlue : row.pal.text2
        }
        Avatar {
            visible: row.isMessage || row.isPerson
            anchors.fill: parent
            size: 22
            pal: row.pal
            name: row.name
            email: row.email
        }
    }
    readonly property real textX: lead.x + lead.width + 14
    readonly property real endX: width - 12

    // Commands and the search row: the title, then the key.
    Text {
        visible: row.isCommand || row.isSearch
        x: row.textX
        width: Math.max(0, (key.visible ? key.x - 14 : row.endX) - x)
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pointSize: 13.5 * 0.75
        color: row.pal.text
    }
    Keycap {
        id: key
        visible: (row.isCommand && row.shortcut.length > 0) || row.isSearch
        x: row.endX - width
        anchors.verticalCenter: parent.verticalCenter
        pal: row.pal
        text: row.isSearch ? "↩" : row.shortcut
        keyHeight: 20
        fontSize: 10.5
        textColor: row.pal.text3
    }

    // A message: sender and date over the subject.
    Column {
        visible: row.isMessage
        x: row.textX
        width: row.endX - x
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Item {
            width: parent.width
            height: sender.height
            Text {
                id: sender
                width: Math.max(0, when.x - 8)
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: 12.5 * 0.75
                font.weight: row.unread ? Font.Bold : Font.Medium
                color: row.pal.text
            }
            Text {
                id: when
                x: parent.width - width
                anchors.verticalCenter: parent.verticalCenter
                text: row.date
                textFormat: Text.PlainText
                font.pointSize: 11 * 0.75
                color: row.pal.text3
            }
        }
        Text {
            width: parent.width
            text: row.subject
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pointSize: 12 * 0.75
            color: row.pal.text2
        }
    }

    // A person: name, address, and what a click does.
    Row {
        visible: row.isPerson
        x: row.textX
        width: write.x - 14 - x
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14
        clip: true
        Text {
            text: row.name
            textFormat: Text.PlainText
            font.pointSize: 13 * 0.75
            color: row.pal.text
        }
        Text {
            anchors.baseline: parent.children[0].baseline
            text: row.email
            textFormat: Text.PlainText
            font.pointSize: 12 * 0.75
            color: row.pal.text3
        }
    }
    Text {
        id: write
        visible: row.isPerson
        x: row.endX - width
        anchors.verticalCenter: parent.verticalCenter
        text: "Write"
        font.pointSize: 11 * 0.75
        color: row.pal.text3
    }
}
