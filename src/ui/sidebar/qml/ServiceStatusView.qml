import QtQuick
import Wren.Kit
import Wren.Sidebar

// "Mail Service Status": one line per account with what its synchronisation is doing, and the
// button that checks every account now.
Item {
    id: root
    required property SidebarModel sidebar
    property var pal: Kit.light

    width: 332
    height: column.implicitHeight + 32
    Column {
        id: column
        x: 16; y: 16
        width: 300
        spacing: 10
        Text {
            text: "Mail Service Status"
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: root.pal.text
        }
        Repeater {
            model: root.sidebar.serviceStatus
            delegate: Item {
                id: line
                required property var modelData
                objectName: "statusLine:" + modelData.name
                width: 300
                height: Math.max(16, texts.implicitHeight)
                ProviderLogo {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16; height: 16
                    size: 16
                    kind: line.modelData.provider
                    secondary: root.pal.text2
                }
                Column {
                    id: texts
                    x: 26
                    width: parent.width - 26 - 17
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        width: parent.width
                        text: line.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pointSize: 12.5 * 0.75 // 12.5 pixels at 96 dpi
                        font.weight: Font.Medium
                        color: root.pal.text
                    }
                    Text {
                        width: parent.width
                        text: line.modelData.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        color: root.pal.text3
                    }
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7; height: 7; radius: 3.5
                    color: line.modelData.dot
                }
            }
        }
        Rectangle {
            width: 300
            height: 1
            color: root.pal.hair
        }
        SecondaryButton {
            objectName: "checkAllAccounts"
            text: "Check All Accounts Now"
            pal: root.pal
            onClicked: root.sidebar.checkAllAccounts()
        }
    }
}
