import QtQuick
import Wren.Kit

// One titled, boxed field of the Gmail credentials.
Column {
    id: root
    property var pal: Kit.light
    property string title
    property string text
    property string placeholder
    property bool secret: false
    property alias initialFocus: field.initialFocus
    signal edited(string text)
    spacing: 6
    Text {
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: root.pal.text
    }
    SheetField {
        id: field
        width: root.width
        height: 36
        radius: 8
        inset: 12
        fontSize: 14
        color: root.pal.pill
        pal: root.pal
        text: root.text
        placeholder: root.placeholder
        secret: root.secret
        Accessible.name: root.title
        onEdited: value => root.edited(value)
    }
}
