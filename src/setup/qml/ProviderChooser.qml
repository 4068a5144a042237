import QtQuick
import Wren.Kit
import Wren.Setup

// The chooser: three featured providers, the others in two columns, any IMAP account, and Cancel.
Column {
    id: root
    required property AddAccountController controller
    property var pal: Kit.light
    spacing: 14

    Row {
        width: root.width
        spacing: 10
        Repeater {
            model: root.controller.featuredProviders
            delegate: ProviderTile {
                required property var modelData
                required property int index
                focus: index === 0
                width: (root.width - 20) / 3
                controller: root.controller
                pal: root.pal
                kind: modelData.kind
                title: modelData.title
                hint: modelData.hint
                featured: true
            }
        }
    }
    Column {
        width: root.width
        spacing: 8
        Text {
            text: "More providers"
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: root.pal.text2
            Accessible.role: Accessible.Heading
        }
        Grid {
            width: root.width
            columns: 2
            columnSpacing: 10
            rowSpacing: 6
            Repeater {
                model: root.controller.otherProviders
                delegate: ProviderTile {
                    required property var modelData
                    width: (root.width - 10) / 2
                    controller: root.controller
                    pal: root.pal
                    kind: modelData.kind
                    title: modelData.title
                    hint: modelData.hint
                }
            }
        }
    }
    ProviderTile {
        width: root.width
        controller: root.controller
        pal: root.pal
        kind: "imap"
        title: "Other email account"
        hint: "Manual IMAP and SMTP setup"
    }
    Rectangle { width: root.width; height: 1; color: root.pal.hair }
    Item {
        width: root.width
        height: 30
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 7
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: true; name: "lock.shield"; size: 14; weight: 1.1
                color: root.pal.text2
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Mail connects directly to your provider."
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: root.pal.text2
            }
        }
        SecondaryButton {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            pal: root.pal
            text: "Cancel"
            buttonHeight: 30
            onClicked: root.controller.dismiss()
        }
    }
}
