import QtQuick
import Wren.Kit
import Wren.Menus

// The message rows' context menu with its label prompt and save dialog. Lay it over the area the
// prompt should cover (the list column or the window) and call `open` from a row's secondary click.
Item {
    id: root
    required property RowMenu menu
    property var pal: Kit.light

    // Opens the menu for `ids` at (x, y) of `item`; false when nothing opened.
    function open(ids, item, x, y) {
        return root.menu.open(ids, item, x, y)
    }

    LabelPromptAlert {
        prompt: root.menu.labelPrompt
        pal: root.pal
    }
    MessageExportDialog {
        exporter: root.menu.messageExport
    }
}
