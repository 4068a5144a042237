import QtQuick

// A key cap: a face over a base that shows as a lip below it. The face takes the label's 2-point
// side padding, so caps in a row stand their row's spacing apart.
Item {
    id: root
    property string label
    property bool dark

    implicitWidth: Math.max(18, text.implicitWidth) + 4
    implicitHeight: 17 + 1.5
    Rectangle {
        y: 1.5
        width: parent.width; height: 17
        radius: 4
        color: root.dark ? "black" : Qt.rgba(209 / 255, 209 / 255, 214 / 255, 1)
    }
    Rectangle {
        objectName: "keyFace"
        width: parent.width; height: 17
        radius: 4
        color: root.dark ? Qt.rgba(46 / 255, 46 / 255, 49 / 255, 1) : "white"
        border.width: 0.5
        border.color: root.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.1)
        Text {
            id: text
            anchors.centerIn: parent
            text: root.label
            textFormat: Text.PlainText
            font.pointSize: 9.5 * 0.75
            font.weight: Font.DemiBold
            color: root.dark ? Qt.rgba(1, 1, 1, 0.85) : Qt.rgba(58 / 255, 58 / 255, 64 / 255, 1)
        }
    }
}
