import QtQuick
import QtQuick.Window

// The frameless window's borders: pressing within a few points of an edge or a corner starts the
// window manager's resize.
Item {
    id: frame
    required property Window target
    readonly property int grip: 5
    z: 3

    Repeater {
        model: [Qt.LeftEdge, Qt.RightEdge, Qt.TopEdge, Qt.BottomEdge, Qt.TopEdge | Qt.LeftEdge,
                Qt.TopEdge | Qt.RightEdge, Qt.BottomEdge | Qt.LeftEdge, Qt.BottomEdge | Qt.RightEdge]
        delegate: MouseArea {
            required property int modelData
            // The window manager's business, as a frame's edges are.
            Accessible.ignored: true
            readonly property bool across: modelData & (Qt.LeftEdge | Qt.RightEdge)
            readonly property bool along: modelData & (Qt.TopEdge | Qt.BottomEdge)
            x: modelData & Qt.RightEdge ? frame.width - frame.grip : modelData & Qt.LeftEdge ? 0 : frame.grip
            y: modelData & Qt.BottomEdge ? frame.height - frame.grip : modelData & Qt.TopEdge ? 0 : frame.grip
            width: across ? frame.grip : frame.width - 2 * frame.grip
            height: along ? frame.grip : frame.height - 2 * frame.grip
            cursorShape: !along ? Qt.SizeHorCursor : !across ? Qt.SizeVerCursor
                : modelData === (Qt.TopEdge | Qt.LeftEdge) || modelData === (Qt.BottomEdge | Qt.RightEdge)
                    ? Qt.SizeFDiagCursor : Qt.SizeBDiagCursor
            onPressed: frame.target.startSystemResize(modelData)
        }
    }
}
