import QtQuick
import Wren.App

// The sign-in code alert at the top centre of the main window, above its panes, while it is shown.
NotchView {
    anchors.top: parent ? parent.top : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    z: 100
    visible: false
}
