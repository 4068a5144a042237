import QtQuick

// Read-only text the user can select and copy: a diagnostic, an error, a code.
TextEdit {
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    readOnly: true
    selectByMouse: true
    font.pixelSize: 12
}
