import QtQuick
import QtQuick.Dialogs
import Wren.Kit
import Wren.Sidebar

// An account's picture menu with its file dialog. One serves a whole column: each row or tile
// opens it for its own account.
Item {
    id: root
    required property AccountPhotoMenuModel photos

    // Opens the menu of the account at `label`; false when nothing opened.
    function open(label, accountID) {
        menu.accountID = accountID
        return menu.open(label)
    }

    DropMenuState {
        id: menu
        property string accountID
        // Read when the menu opens: the items follow whether the account has a picture now.
        items: () => root.photos.items(menu.accountID).map(item => ({
            title: item.title,
            action: item.command === "remove" ? () => root.photos.remove(item.accountID)
                                              : () => root.choose(item.accountID)
        }))
    }
    // A cancelled dialog changes nothing.
    function choose(accountID) {
        dialog.accountID = accountID
        dialog.open()
    }
    FileDialog {
        id: dialog
        objectName: "accountPhotoDialog"
        property string accountID
        title: "Choose Profile Picture"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.heic *.tif *.tiff)"]
        onAccepted: root.photos.choose(accountID, selectedFile)
    }
}
