import QtQuick
import QtQuick.Window

// An invisible area that moves the window through the window manager and zooms it on a double
// click, standing in for the hidden title bar.
MouseArea {
    required property Window target
    // The window manager's business, as a title bar's drag is.
    Accessible.ignored: true
    onPressed: (mouse) => { if (mouse.button === Qt.LeftButton) target.startSystemMove() }
    onDoubleClicked: target.visibility === Window.Maximized ? target.showNormal() : target.showMaximized()
}
