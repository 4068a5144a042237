import QtQuick

// Plain text of the sheet: never interpreted, whatever it holds.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.pixelSize: 13
}
