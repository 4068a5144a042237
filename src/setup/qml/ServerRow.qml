import QtQuick
import Wren.Kit
import Wren.Setup

// A server's host, port and connection security.
LabeledRow {
    id: root
    required property AddAccountController controller
    property string host
    property string port
    property string security
    signal hostEdited(string text)
    signal portEdited(string text)
    signal securityChosen(string raw)

    Row {
        width: parent.width
        spacing: 6
        SheetField {
            width: parent.width - 60 - 120 - 12
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal
            text: root.host
            placeholder: "host"
            onEdited: value => root.hostEdited(value)
        }
        SheetField {
            width: 60
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal
            text: root.port
            placeholder: "port"
            onEdited: value => root.portEdited(value)
        }
        DropPicker {
            width: 120
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal
            dark: root.pal.isDark
            groups: [root.controller.securityChoices()]
            selection: root.security
            title: raw => root.controller.securityTitle(raw)
            onChosen: value => root.securityChosen(value)
        }
    }
}
