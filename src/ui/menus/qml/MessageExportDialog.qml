import QtQuick
import QtQuick.Dialogs
import Wren.Menus

// The save dialog of an .eml export, shown while the export asks for a file.
Item {
    id: root
    required property MessageExport exporter

    Connections {
        target: root.exporter
        function onOpenChanged() {
            if (!root.exporter.open)
                return
            dialog.currentFolder = root.exporter.folder
            dialog.selectedFile = root.exporter.proposedFile
            dialog.open()
        }
    }
    FileDialog {
        id: dialog
        objectName: "messageExportDialog"
        title: "Save as EML"
        fileMode: FileDialog.SaveFile
        defaultSuffix: "eml"
        nameFilters: ["Mail message (*.eml)"]
        onAccepted: root.exporter.save(selectedFile)
        onRejected: root.exporter.cancel()
    }
}
