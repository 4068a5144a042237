import QtQuick
import Wren.Kit
import Wren.Assistant

// One question of the conversation and what came back: steps with Undo, the working row, the reply,
// the error, the found messages and a proposed draft.
Column {
    id: root
    property var pal: Kit.light
    required property AssistantPanelModel panel
    required property string turnID
    required property string request
    required property bool working
    required property string reply
    required property string error
    required property var steps
    required property var found
    required property string moreText
    required property bool hasDraft
    required property string draftTo
    required property string draftSubject
    required property string draftBody

    readonly property color blue: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
    objectName: "turn:" + request
    spacing: 8

    Text {
        width: parent.width
        text: root.request
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: 13 * 0.75
        font.weight: Font.Medium
        color: root.pal.text
    }
    Repeater {
        model: root.steps
        Row {
            id: step
            required property var modelData
            required property int index
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                width: 13; height: 13; size: 13
                weight: 1
                name: step.modelData.icon
                color: root.pal.text3
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: step.modelData.text
                textFormat: Text.PlainText
                font.pointSize: 12.5 * 0.75
                color: root.pal.text2
            }
            Text {
                visible: step.modelData.detail !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: step.modelData.detail
                textFormat: Text.PlainText
                font.pointSize: 12.5 * 0.75
                color: root.pal.text3
            }
            PlainTextButton {
                objectName: "stepUndo"
                visible: step.modelData.undo
                anchors.verticalCenter: parent.verticalCenter
                text: "Undo"
                pixelSize: 12.5
                weight: Font.Medium
                color: root.blue
                onClicked: root.panel.undoStep(root.turnID, step.index)
            }
        }
    }
    WorkingRow {
        visible: root.working
        pal: root.pal
        text: "Thinking…"
    }
    SelectableText {
        objectName: "turnReply"
        visible: root.reply !== ""
        width: parent.width
        text: root.reply
        color: root.pal.text
    }
    Text {
        objectName: "turnError"
        visible: root.error !== ""
        width: parent.width
        text: root.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pointSize: 12.5 * 0.75
        color: Qt.rgba(239 / 255, 68 / 255, 68 / 255, 1)
    }
    Column {
        visible: root.found.length > 0
        width: parent.width
        Repeater {
            model: root.found
            FoundRow {
                required property var modelData
                objectName: "found:" + modelData.id
                width: parent.width
                pal: root.pal
                row: modelData
                onClicked: root.panel.openFound(modelData.id)
            }
        }
        Item {
            visible: root.moreText !== ""
            width: parent.width
            height: visible ? more.implicitHeight + 6 : 0
            PlainTextButton {
                id: more
                objectName: "showAll"
                y: 6
                text: root.moreText
                weight: Font.Medium
                color: root.blue
                onClicked: root.panel.toggleShowAll(root.turnID)
            }
        }
    }
    Item {
        visible: root.hasDraft
        width: parent.width
        height: visible ? draft.implicitHeight + 24 : 0
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: root.pal.card
        }
        Column {
            id: draft
            x: 12; y: 12
            width: parent.width - 24
            spacing: 6
            Text {
                width: parent.width
                text: "To: " + root.draftTo
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pointSize: 12 * 0.75
                color: root.pal.text2
            }
            Text {
                width: parent.width
                text: root.draftSubject
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pointSize: 13 * 0.75
                font.weight: Font.DemiBold
                color: root.pal.text
            }
            SelectableText {
                width: parent.width
                text: root.draftBody
                pixelSize: 12.5
                color: root.pal.text
            }
            ProminentButton {
                objectName: "editAndSend"
                text: "Edit and Send"
                color: "#007AFF"
                buttonHeight: 28
                onClicked: root.panel.editDraft(root.turnID)
            }
        }
    }
}
