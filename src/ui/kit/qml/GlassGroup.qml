import QtQuick
import Wren.Kit

// A row of controls on a glass capsule 36 high; taller content overflows the capsule, centred.
Item {
    id: root
    property var pal: Kit.light
    default property alias content: row.data
    implicitHeight: 36
    implicitWidth: row.implicitWidth
    GlassCapsuleBackground {
        anchors.fill: parent
        pal: root.pal
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 0
    }
}
