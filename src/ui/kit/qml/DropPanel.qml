import QtQuick
import Wren.Kit

// The drop-down window's content: the card against the corner nearest its anchor, 26 points in
// from the window's edges (room for its shadow).
Item {
    id: panel
    required property DropModel dropModel
    DropCard {
        dropModel: panel.dropModel
        x: panel.dropModel.trailing ? panel.width - 26 - width : 26
        y: panel.dropModel.above ? panel.height - 26 - height : 26
    }
}
