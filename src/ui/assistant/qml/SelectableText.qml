import QtQuick

// Read-only plain text the user can select and copy: answers, results and draft bodies.
TextEdit {
    property real pixelSize: 13
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font.pointSize: pixelSize * 0.75
    activeFocusOnTab: false
}
