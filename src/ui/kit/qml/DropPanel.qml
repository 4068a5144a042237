import QtQuick
import Wren.Kit

// The drop-down window's content: the card against the corner nearest its anchor, `margin` points
// in from the window's edges (room for its shadow), or the card alone where windows cannot be
// translucent.
Item {
    id: panel
    required property DropModel dropModel
    property real margin: 26
    property bool shadowed: true
    DropCard {
        dropModel: panel.dropModel
        shadowed: panel.shadowed
        x: panel.dropModel.trailing ? panel.width - panel.margin - width : panel.margin
        y: panel.dropModel.above ? panel.height - panel.margin - height : panel.margin
    }
}
