import QtQuick
import QtQuick.Dialogs
import Wren.Kit
import Wren.Menus
import Wren.Compose

// The two questions of the Format menu: the address of a link, and the picture to insert. Each
// answers the menu, which acts on the body at the selection it was asked for.
Item {
    id: root
    required property FormatMenu menu
    property var pal: Kit.light

    anchors.fill: parent
    z: 10

    ComposerSheet {
        sheetName: "addLinkSheet"
        pal: root.pal
        shown: root.menu.askingLink
        title: "Add Link"
        buttons: [{ name: "addLinkAdd", text: "Add" }, { name: "addLinkCancel", text: "Cancel" }]
        cancel: "addLinkCancel"
        firstFocus: address.input
        onShownChanged: address.text = ""
        onAnswered: (name) => root.menu.answerLink(name === "addLinkAdd", address.text)

        AlertField {
            id: address
            objectName: "addLinkField"
            width: 300
            pal: root.pal
            placeholder: "https://"
            onAccepted: root.menu.answerLink(true, address.text)
            onCancelled: root.menu.answerLink(false, "")
        }
    }
    FileDialog {
        id: pictures
        objectName: "pictureDialog"
        title: "Insert Picture"
        fileMode: FileDialog.OpenFile
        nameFilters: root.menu.pictureFilters
        onAccepted: root.menu.answerPicture(selectedFile)
        onRejected: root.menu.answerPicture("")
    }
    Connections {
        target: root.menu
        function onAskingChanged() {
            if (root.menu.askingPicture && !pictures.visible)
                pictures.open()
        }
    }
}
