import QtQuick
import Wren.Kit

// A stepper: its label, then − and + buttons; Up and Down (or Right and Left) step from the keyboard.
// It never sets itself: the label follows what the step wrote.
Item {
    id: root
    property var pal: Kit.light
    property string label
    property bool canLower: true
    property bool canRaise: true
    signal stepped(int steps)

    implicitWidth: text.implicitWidth + 8 + buttons.width
    implicitHeight: 22
    width: implicitWidth
    height: implicitHeight
    activeFocusOnTab: true
    Keys.onUpPressed: if (canRaise) stepped(1)
    Keys.onRightPressed: if (canRaise) stepped(1)
    Keys.onDownPressed: if (canLower) stepped(-1)
    Keys.onLeftPressed: if (canLower) stepped(-1)
    Accessible.role: Accessible.SpinBox
    Accessible.name: label
    Accessible.onIncreaseAction: if (canRaise) stepped(1)
    Accessible.onDecreaseAction: if (canLower) stepped(-1)

    Text {
        id: text
        objectName: "stepperLabel"
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: root.pal.text
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: [-1, 1]
            Rectangle {
                id: button
                required property int modelData
                readonly property bool able: modelData < 0 ? root.canLower : root.canRaise
                objectName: modelData < 0 ? "stepDown" : "stepUp"
                // The stepper itself offers the step up and down.
                Accessible.ignored: true
                width: 22; height: 20
                radius: 5
                color: area.pressed ? root.pal.selection : root.pal.card
                border.width: 1
                border.color: root.pal.outline
                opacity: able ? 1 : 0.4
                Text {
                    anchors.centerIn: parent
                    text: button.modelData < 0 ? "−" : "+"
                    font.pixelSize: 14
                    color: root.pal.text
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    enabled: button.able
                    onClicked: root.stepped(button.modelData)
                }
            }
        }
    }
    FocusRing {}
}
