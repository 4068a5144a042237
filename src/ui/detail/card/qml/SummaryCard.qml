import QtQuick
import Wren.Kit
import Wren.Card

// The floating card with the AI summary of the open conversation: a shimmer while it is written,
// the summary with its people, dates, times and amounts coloured, or the sentence that says why not.
Item {
    id: root
    required property SummaryCardModel summary
    property var pal: Kit.light

    readonly property color blue: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 1)
    width: 340
    implicitHeight: content.implicitHeight + 36

    SoftShadow {
        blur: 20
        offsetY: 10
        cornerRadius: 20
        strength: 0.14
    }
    Rectangle {
        anchors.fill: parent
        radius: 20
        color: root.pal.isDark ? Qt.rgba(44 / 255, 44 / 255, 46 / 255, 1) : Qt.rgba(1, 1, 1, 0.96)
        border.width: 0.5
        border.color: Qt.rgba(root.pal.outline.r, root.pal.outline.g, root.pal.outline.b, root.pal.outline.a * 0.8)
    }
    Column {
        id: content
        x: 18; y: 18
        width: parent.width - 36
        spacing: 10
        // Text drawn under a changing scale is rasterised anew at each step, and what that leaves in
        // the glyph cache changes how the text looks at rest; while the card pops in, its text is
        // drawn once at rest size and the picture scaled.
        layer.enabled: root.scale !== 1
        layer.smooth: true

        Item {
            width: parent.width
            height: 16
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14; height: 14; size: 14
                    weight: 1
                    name: "ai-scan-text"
                    color: Qt.rgba(139 / 255, 92 / 255, 246 / 255, 1)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Summary"
                    textFormat: Text.PlainText
                    font.pointSize: 12.5 * 0.75
                    font.weight: Font.Medium
                    color: root.pal.text2
                }
                Text {
                    objectName: "summaryCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.summary.countText
                    textFormat: Text.PlainText
                    font.pointSize: 12.5 * 0.75
                    color: root.pal.text3
                }
            }
            Item {
                objectName: "summaryClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 16; height: 16
                Icon {
                    anchors.centerIn: parent
                    width: 12; height: 12; size: 12
                    weight: 1
                    name: "cancel-01"
                    color: root.pal.text3
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.summary.close()
                }
            }
        }

        TextEdit {
            id: result
            objectName: "summaryText"
            visible: root.summary.showsText
            width: parent.width
            text: root.summary.text
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: 14
            color: root.pal.text
            selectionColor: root.pal.selection
            SummaryHighlighter {
                document: result.textDocument
                names: root.summary.names
            }
        }
        Row {
            visible: result.visible
            spacing: 14
            Repeater {
                model: [{ name: "summaryCopy", title: "Copy" }, { name: "summaryAgain", title: "Again" }]
                Text {
                    required property var modelData
                    objectName: modelData.name
                    text: modelData.title
                    textFormat: Text.PlainText
                    font.pointSize: 11.5 * 0.75
                    font.weight: Font.Medium
                    color: root.blue
                    MouseArea {
                        anchors.fill: parent
                        onClicked: modelData.name === "summaryCopy" ? root.summary.copy() : root.summary.again()
                    }
                }
            }
        }
        Text {
            objectName: "summaryError"
            visible: root.summary.showsError
            width: parent.width
            text: root.summary.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: 12.5 * 0.75
            color: root.pal.text2
        }
        ShimmerLines {
            objectName: "summaryShimmer"
            visible: !root.summary.showsText && !root.summary.showsError
            width: parent.width
            pal: root.pal
        }
    }
}
