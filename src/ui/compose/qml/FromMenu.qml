import QtQuick
import Wren.Kit
import Wren.Compose

// The From row's menu: the sending account's logo and address; a press lists every account and
// its aliases, and a row sends from it.
DropMenu {
    id: root
    required property ComposerSession session

    objectName: "fromMenu"
    Accessible.name: "From"
    Accessible.description: from.address
    alignment: "leading"
    minWidth: 260
    matchWidth: false
    items: () => from.rows().map((row, index) => Object.assign({}, row, { action: () => from.choose(index) }))

    ComposerFrom {
        id: from
        session: root.session
    }
    Row {
        height: 36
        spacing: 6
        ProviderLogo {
            visible: from.provider !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 13; height: 13
            size: 13
            kind: from.provider !== "" ? from.provider : "imap"
            secondary: root.pal.text2
        }
        Text {
            objectName: "fromAddress"
            anchors.verticalCenter: parent.verticalCenter
            text: from.address
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: root.pal.text
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow-down-01"
            size: 11
            weight: 1
            color: root.pal.text3
        }
    }
}
