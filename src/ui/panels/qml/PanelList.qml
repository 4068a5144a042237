import QtQuick
import QtQuick.Controls
import Wren.Kit

// The rows of a side panel's list card. From the keyboard the arrows move among the rows, Return or
// Space chooses one and the context-menu key opens its menu; the row in reach shows the focus ring.
ListView {
    id: root
    // (index): choose the row; (index, item, x, y): its menu, none when not given.
    property var choose: (index) => {}
    property var openMenu: null

    clip: true
    activeFocusOnTab: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    highlightFollowsCurrentItem: false
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    Keys.onReturnPressed: if (currentIndex >= 0) choose(currentIndex)
    Keys.onEnterPressed: if (currentIndex >= 0) choose(currentIndex)
    Keys.onSpacePressed: if (currentIndex >= 0) choose(currentIndex)
    Keys.onMenuPressed: if (currentItem && openMenu) openMenu(currentIndex, currentItem, 24, currentItem.height / 2)

    // The focus ring over the row in reach, inside the card's edges.
    Rectangle {
        objectName: "rowFocusRing"
        parent: root.currentItem
        visible: root.activeFocus && root.currentItem !== null
        anchors.fill: parent
        anchors.margins: 2
        radius: 6
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(63 / 255, 134 / 255, 247 / 255, 0.5)
        z: 100
    }
}
