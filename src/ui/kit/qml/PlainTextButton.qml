import QtQuick
import Wren.Kit

// A borderless text button ("Clear", "Undo", "Copy", "Show all 7 results"); Return, Enter and Space
// press it from the keyboard.
Item {
    id: root
    property string text
    property color color
    property real pixelSize: 12
    property int weight: Font.Normal
    signal clicked()

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    Text {
        id: label
        text: root.text
        textFormat: Text.PlainText
        font.pointSize: root.pixelSize * 0.75
        font.weight: root.weight
        color: root.color
        opacity: area.pressed ? 0.6 : 1
    }
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    FocusRing { cornerRadius: 4 }
}
