import QtQuick
import QtQuick.Dialogs
import Wren.Compose

// "Attach Files…" (Ctrl+Shift+A): a file dialog for several files whose choice goes to the composer
// in the dialog's order. Folders come by drop: Qt's dialog cannot pick files and folders together.
Item {
    id: root
    required property ComposerAttachments attachments

    function open() {
        if (attachments.accepting)
            dialog.open()
    }

    Shortcut {
        sequence: "Ctrl+Shift+A"
        onActivated: root.open()
    }
    FileDialog {
        id: dialog
        objectName: "attachPanel"
        title: "Attach Files"
        fileMode: FileDialog.OpenFiles
        onAccepted: root.attachments.attach(dialog.selectedFiles)
    }
}
